#pragma once

#include <array>
#include <cstdint>
#include <string>

struct DeviceInfo_tag;

// One module told to update, as a scan found it: one record, that is one (interface, MAC) pair.
struct UpdateTarget_tag {
    uint32_t ifIndex = 0;
    std::string interfaceName;
    std::array<uint8_t, 6> mac{};
    uint32_t ip = 0;  // as the module reported it, network byte order
    std::array<uint8_t, 17> model{};
    std::array<uint8_t, 3> version{};  // as the module reported it
};

// The bookkeeping's view of a record: the interface is that of the socket it was seen on (none
// for a record without a socket).
UpdateTarget_tag TargetOfRecord(const DeviceInfo_tag& record);
