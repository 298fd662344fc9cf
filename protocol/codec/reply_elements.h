#pragma once

#include <cstddef>
#include <cstdint>

// A reply body is a list of elements: a length byte L (type plus data), a type byte, L-1 data
// bytes. The list ends at L == 0 or at the end of the datagram.
enum ReplyElementType : uint8_t {
    ELEM_MAC = 0,
    ELEM_ADDRESSING = 1,
    ELEM_NAME = 2,
    ELEM_VERSION = 3,
    ELEM_MODEL = 4,
    ELEM_EXT = 0xFF,
};

// The data size of each known type; L is then this size plus one.
constexpr size_t kMacDataSize = 6;
constexpr size_t kAddressingDataSize = 13;
constexpr size_t kNameDataSize = 16;
constexpr size_t kVersionDataSize = 3;
constexpr size_t kModelDataSize = 16;
constexpr size_t kExtDataSize = 48;

// Inside the addressing element's data: the address mode, then three addresses, first octet first.
namespace addressing_layout {
constexpr size_t kIpMode = 0;
constexpr size_t kIp = 1;
constexpr size_t kMask = 5;
constexpr size_t kGateway = 9;
}  // namespace addressing_layout
