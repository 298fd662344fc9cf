#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "firmware/codec/firmware_image.h"

constexpr uint16_t UPDATE_SERVICE_PORT = 55357;
constexpr size_t kServiceDatagramMax = 523;
using ServiceReplyBuffer = std::array<uint8_t, kServiceDatagramMax>;

// What the firmware service does with one received datagram.
struct ServiceAnswer {
    size_t replySize = 0;       // 0: send nothing
    bool progressLine = false;  // a piece request was answered: write a progress line
    uint32_t percent = 0;       // for that line
};

// Drops (reply size 0, no line) a datagram that is short, whose length field or crc disagrees,
// whose type is neither 4 nor 5, or a piece request too short to carry its offset. A header request
// is answered only when the image has a header block; a piece request always, even with no data.
// Never reads outside request[0..size) and allocates nothing.
ServiceAnswer AnswerServiceRequest(const uint8_t* request, size_t size,
                                   const FirmwareImage_tag* image, ServiceReplyBuffer& reply);
