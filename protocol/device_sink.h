#pragma once

#include "protocol/codec/device_info.h"

// Where decoded device records leave the protocol layer: whoever makes device sockets hands them
// the sink its records go to (the main window's device list, the command line's session, a
// test's recorder).
class IDeviceSink {
public:
    virtual ~IDeviceSink() = default;
    virtual void AddDevice(const DeviceInfo_tag& device) = 0;
};
