#pragma once

#include <cstdint>

#include "protocol/codec/device_info.h"

// The address modes a settings command can choose, for the settings dialog and the command-line
// tool alike. A module may report another mode; it is shown as reported, but a command that leaves
// the mode alone cannot send it back.

constexpr uint8_t kAddressModeDhcp = 0;   // the module obtains its address by DHCP
constexpr uint8_t kAddressModeFixed = 1;  // the module uses the address, mask and gateway sent

constexpr bool IsSettableAddressMode(int mode) {
    return mode == kAddressModeDhcp || mode == kAddressModeFixed;
}

// Gives a record to send its mode and the addresses that go with it (network byte order): in DHCP
// mode none, sent as zeros, for the DHCP server chooses them; in any other mode the ones given.
inline void SetAddressing(DeviceInfo_tag& record, uint8_t mode, uint32_t ip, uint32_t mask,
                          uint32_t gateway) {
    const bool dhcp = mode == kAddressModeDhcp;
    record.ipMode = mode;
    record.ip = dhcp ? 0 : ip;
    record.mask = dhcp ? 0 : mask;
    record.gateway = dhcp ? 0 : gateway;
}
