#pragma once

#include <cstdint>
#include <vector>

#include "protocol/codec/device_info.h"

// One element of a reply body: length byte (type plus data), type, data.
struct ReplyElement {
    uint8_t type;
    std::vector<uint8_t> data;
};

// The elements that carry every field of the record (MAC, addressing, name, version, model,
// extended data), in that order.
std::vector<ReplyElement> ElementsOf(const DeviceInfo_tag& device);

// A frame in clear: six bytes for seed and checksum, then the elements, ended by a zero length
// byte unless told not to.
std::vector<uint8_t> ClearReply(const std::vector<ReplyElement>& elements, bool terminate = true);

// Writes the seed, the checksum over the body, and scrambles.
void SealFrame(std::vector<uint8_t>& frame, uint32_t seed);

std::vector<uint8_t> SealReply(const std::vector<ReplyElement>& elements, uint32_t seed,
                               bool terminate = true);
