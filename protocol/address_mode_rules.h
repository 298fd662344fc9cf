#pragma once

#include <cstdint>

// The address modes a settings command can choose, for the settings dialog and the command-line
// tool alike. A module may report another mode; it is shown as reported, but a command that leaves
// the mode alone cannot send it back.

constexpr uint8_t kAddressModeDhcp = 0;   // the module obtains its address by DHCP
constexpr uint8_t kAddressModeFixed = 1;  // the module uses the address, mask and gateway sent

constexpr bool IsSettableAddressMode(int mode) {
    return mode == kAddressModeDhcp || mode == kAddressModeFixed;
}
