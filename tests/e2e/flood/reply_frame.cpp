/*
 * Turns a device record into a sealed reply frame in three steps. ElementsOf cuts the record into
 * typed elements, ClearReply lays them out behind six reserved bytes, and SealFrame fills those
 * bytes and scrambles the result. SealReply runs the last two in one call; a caller that wants to
 * alter the body does so between them, before the checksum is taken.
 */
#include "tests/e2e/flood/reply_frame.h"

#include "protocol/codec/frame.h"

namespace {

template <typename Bytes>
std::vector<uint8_t> ToVector(const Bytes& bytes, size_t count) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + count);
}

void AppendAddress(std::vector<uint8_t>& data, uint32_t networkOrder) {
    // The bytes are copied as they lie in memory, so an address already in network order needs no
    // swap.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
    data.insert(data.end(), bytes, bytes + 4);
}

}  // namespace

std::vector<ReplyElement> ElementsOf(const DeviceInfo_tag& device) {
    std::vector<uint8_t> addressing{device.ipMode};
    AppendAddress(addressing, device.ip);
    AppendAddress(addressing, device.mask);
    AppendAddress(addressing, device.gateway);
    return {
        {0, ToVector(device.mac, 6)},    {1, addressing},
        {2, ToVector(device.name, 16)},  {3, ToVector(device.version, 3)},
        {4, ToVector(device.model, 16)}, {0xFF, ToVector(device.extInfo, 48)},
    };
}

std::vector<uint8_t> ClearReply(const std::vector<ReplyElement>& elements, bool terminate) {
    std::vector<uint8_t> frame(6);
    for (const ReplyElement& element : elements) {
        // The length counts the type byte: a 16-byte name gives 17. Data must stay within 254
        // bytes, since 255 would wrap to 0, the terminator.
        frame.push_back(static_cast<uint8_t>(element.data.size() + 1));
        frame.push_back(element.type);
        frame.insert(frame.end(), element.data.begin(), element.data.end());
    }
    if (terminate) {
        frame.push_back(0);
    }
    return frame;
}

void SealFrame(std::vector<uint8_t>& frame, uint32_t seed) {
    for (int i = 0; i < 4; ++i) {
        frame[i] = static_cast<uint8_t>(seed >> (8 * i));
    }
    const int size = static_cast<int>(frame.size());
    // The sum covers the clear body from byte 6 on, so it has to be taken before ScrambleFrame,
    // and the frame must hold at least the six reserved bytes.
    const uint16_t checksum = Crc16(frame.data() + 6, size - 6);
    frame[4] = static_cast<uint8_t>(checksum);
    frame[5] = static_cast<uint8_t>(checksum >> 8);
    ScrambleFrame(frame.data(), size);
}

std::vector<uint8_t> SealReply(const std::vector<ReplyElement>& elements, uint32_t seed,
                               bool terminate) {
    std::vector<uint8_t> frame = ClearReply(elements, terminate);
    SealFrame(frame, seed);
    return frame;
}
