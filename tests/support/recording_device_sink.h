#pragma once

#include <vector>

#include "protocol/device_sink.h"

// Keeps every record handed to it, for sockets or a parser to deliver to.
class RecordingSink : public IDeviceSink {
public:
    RecordingSink() = default;
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    void AddDevice(const DeviceInfo_tag& device) override { devices.push_back(device); }

    std::vector<DeviceInfo_tag> devices;
};
