#pragma once

#include <cstdint>

#include "protocol/device_sink.h"
#include "protocol/device_table.h"

// Stands in for the window: merges every record as the device list does and notes when the last
// new device was added.
class CCountingSink : public IDeviceSink {
public:
    CCountingSink() { SetDeviceSink(this); }
    ~CCountingSink() override { SetDeviceSink(nullptr); }
    CCountingSink(const CCountingSink&) = delete;
    CCountingSink& operator=(const CCountingSink&) = delete;

    void AddDevice(const DeviceInfo_tag& device) override;

    size_t Found() const { return m_devices.Count(); }
    int64_t LastNewRowNs() const { return m_lastNewRowNs; }

private:
    CDeviceTable m_devices;
    int64_t m_lastNewRowNs = 0;
};
