#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/codec/device_info.h"

// What the batch dialog hands out: consecutive fixed addresses in one subnet (or DHCP), and names
// from a pattern. Addresses here are 32-bit numbers whose most significant byte is the first
// octet; texts are UTF-8.
struct BatchAddressRequest {
    bool dhcp = false;
    uint32_t firstIp = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    // "{n}" stands for the module's number, firstNumber for the first one; empty: every module
    // keeps the name it has.
    std::string nameTemplate;
    uint32_t firstNumber = 1;
};

struct BatchAssignment {
    uint32_t ip = 0;  // 0 with DHCP
    std::string name;
};

struct BatchAddressPlan {
    std::vector<BatchAssignment> assignments;  // one per module, in the given order
    std::string fault;                         // the operator's message; empty when the plan holds
};

// currentNames: the modules' names as received, in the order they get their addresses.
BatchAddressPlan PlanBatchAddresses(const BatchAddressRequest& request,
                                    const std::vector<std::string>& currentNames);

// The set-network record for one module: its record as received with the mode, the addresses
// and the name of its assignment.
DeviceInfo_tag SetNetworkRecord(const DeviceInfo_tag& device, const BatchAddressRequest& request,
                                const BatchAssignment& assignment);
