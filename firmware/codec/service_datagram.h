#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "firmware/codec/firmware_image.h"

constexpr uint16_t UPDATE_SERVICE_PORT = 55357;
constexpr size_t kServiceDatagramMax = 523;
using ServiceReplyBuffer = std::array<uint8_t, kServiceDatagramMax>;

enum class ServiceRequestKind : uint8_t { Dropped, Header, Piece };

// What the firmware service does with one received datagram, and what the request asked for.
struct ServiceAnswer {
    size_t replySize = 0;  // 0: send nothing
    ServiceRequestKind kind = ServiceRequestKind::Dropped;
    uint32_t offset = 0;   // of a piece request
    uint32_t percent = 0;  // the progress that offset stands for
    bool pastEnd = false;  // a piece request beyond the end of the firmware data
};

// Drops (reply size 0, no line) a datagram that is short, whose length field or crc disagrees,
// whose type is neither 4 nor 5, or a piece request too short to carry its offset. A header request
// is answered only when the image has a header block; a piece request always, even with no data.
// Never reads outside request[0..size) and allocates nothing.
ServiceAnswer AnswerServiceRequest(const uint8_t* request, size_t size,
                                   const FirmwareImage_tag* image, ServiceReplyBuffer& reply);
