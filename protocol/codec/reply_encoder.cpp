/*
 * Builds reply frames by appending elements to a clear buffer and sealing a copy of it. The buffer
 * starts with a zeroed header, so body bytes land at their final offsets from the first append.
 * Each appending method returns the builder, which lets EncodeReply chain a whole record, while
 * the raw methods permit malformed bodies.
 */
#include "protocol/codec/reply_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "protocol/codec/frame.h"
#include "protocol/codec/reply_elements.h"

namespace {

// 254 data bytes plus the type byte make 255, the largest value a length byte holds.
constexpr size_t kMaxElementData = 254;  // the length byte counts the type byte too

void PutAddress(uint8_t* at, uint32_t networkOrder) {
    std::memcpy(at, &networkOrder, sizeof networkOrder);
}

std::array<uint8_t, kAddressingDataSize> AddressingOf(const DeviceInfo_tag& device) {
    namespace at = addressing_layout;
    // One mode byte and three 4-byte addresses at offsets 1, 5 and 9 fill the 13 bytes exactly.
    std::array<uint8_t, kAddressingDataSize> data{};
    data[at::kIpMode] = device.ipMode;
    PutAddress(data.data() + at::kIp, device.ip);
    PutAddress(data.data() + at::kMask, device.mask);
    PutAddress(data.data() + at::kGateway, device.gateway);
    return data;
}

// A text goes on the wire as its first 16 bytes, without the terminating zero.
std::span<const uint8_t> WireText(const std::array<uint8_t, 17>& field) {
    // Also used for the model, whose data size is the same 16 bytes.
    return std::span<const uint8_t>(field).first(kNameDataSize);
}

}  // namespace

std::vector<uint8_t> EncodeReply(const DeviceInfo_tag& device, uint32_t seed) {
    return ReplyBuilder()
        .Element(ELEM_MAC, device.mac)
        .Element(ELEM_ADDRESSING, AddressingOf(device))
        .Element(ELEM_NAME, WireText(device.name))
        .Element(ELEM_VERSION, device.version)
        .Element(ELEM_MODEL, WireText(device.model))
        .Element(ELEM_EXT, device.extInfo)
        .Terminator()
        .Seal(seed);
}

ReplyBuilder::ReplyBuilder() : m_frame(kFrameBodyOffset, 0) {}

ReplyBuilder& ReplyBuilder::Element(uint8_t type, std::span<const uint8_t> data) {
    // With 300 bytes given, the first 254 are kept and the length byte is 255, so the element
    // stays consistent with its data.
    const auto fitting = data.first(std::min(data.size(), kMaxElementData));
    return ElementWithLength(static_cast<uint8_t>(fitting.size() + 1), type, fitting);
}

ReplyBuilder& ReplyBuilder::ElementWithLength(uint8_t length, uint8_t type,
                                              std::span<const uint8_t> data) {
    m_frame.push_back(length);
    m_frame.push_back(type);
    return Raw(data);
}

ReplyBuilder& ReplyBuilder::Raw(std::span<const uint8_t> bytes) {
    // The bytes must come from outside m_frame, because growing the vector can move its storage.
    m_frame.insert(m_frame.end(), bytes.begin(), bytes.end());
    return *this;
}

ReplyBuilder& ReplyBuilder::Terminator() {
    m_frame.push_back(0);
    return *this;
}

std::vector<uint8_t> ReplyBuilder::Seal(uint32_t seed, Checksum checksum) const {
    // Working on a copy keeps the builder clear, so it can be extended or sealed again with
    // another seed.
    std::vector<uint8_t> frame = m_frame;
    SealFrame(frame.data(), frame.size(), seed);
    if (checksum == Checksum::kWrong) {
        // The scramble is an XOR, so flipping a scrambled checksum bit flips the clear one.
        frame[kFrameChecksumOffset] ^= 1;
    }
    return frame;
}
