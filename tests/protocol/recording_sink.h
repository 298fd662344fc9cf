#pragma once

#include <vector>

#include "protocol/device_sink.h"

// Keeps every record handed to the seam while it is installed.
class RecordingSink : public IDeviceSink {
public:
    RecordingSink() { SetDeviceSink(this); }
    ~RecordingSink() override { SetDeviceSink(nullptr); }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    void AddDevice(const DeviceInfo_tag& device) override { devices.push_back(device); }

    std::vector<DeviceInfo_tag> devices;
};
