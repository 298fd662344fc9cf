#pragma once

#include "protocol/codec/device_info.h"

// The one seam through which decoded device records leave the protocol layer: the main window
// plugs its device list in, the command-line tool and the tests plug in their own.
class IDeviceSink {
public:
    virtual ~IDeviceSink() = default;
    virtual void AddDevice(const DeviceInfo_tag& device) = 0;
};

void SetDeviceSink(IDeviceSink* sink);  // null: records are dropped
IDeviceSink* InstalledDeviceSink();

// Hands a complete record to the installed sink, which copies it.
void AddDevice(const DeviceInfo_tag& device);
