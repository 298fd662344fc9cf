#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/codec/device_info.h"

// Validates the frame in place (the buffer is unscrambled) and walks the reply's elements.
// Gives a record only when the MAC, addressing and name elements were all seen; its socket is null.
// Never reads outside buffer[0..n).
std::optional<DeviceInfo_tag> DecodeReply(uint8_t* buffer, size_t n);
