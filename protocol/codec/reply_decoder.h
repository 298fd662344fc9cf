#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/codec/device_info.h"

// Validates the frame in place (the buffer is unscrambled) and walks the reply's elements from
// offset 6 until a zero length byte, the end of the datagram, or an element that reaches past it.
// Known types fill their fields (a later occurrence overwrites an earlier one); a known element too
// short for its fixed-size data is stepped over and fills nothing; other types are stepped over.
// Gives a record only when the MAC, addressing and name elements were all seen; its socket is null.
// Never reads outside buffer[0..n) and never allocates.
std::optional<DeviceInfo_tag> DecodeReply(uint8_t* buffer, size_t n);

// Why a datagram gave no record.
enum class ReplyFault : uint8_t {
    kNone,
    kTooShort,     // shorter than the smallest frame
    kBadChecksum,  // the body does not match its checksum
    kIncomplete,   // a valid frame without the MAC, addressing or name element
};

// As above, also naming why no record came out (kNone when one did).
std::optional<DeviceInfo_tag> DecodeReply(uint8_t* buffer, size_t n, ReplyFault& fault);
