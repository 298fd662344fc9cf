#include "tests/e2e/flood/discovery_flood_mix.h"

#include <algorithm>
#include <random>

#include "protocol/codec/frame.h"
#include "tests/e2e/flood/reply_frame.h"

namespace {

constexpr size_t kReceiveBufferSize = 1024;
constexpr int kKindCount = static_cast<int>(DiscoveryFloodKind::RandomBytes) + 1;

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

DeviceInfo_tag Phantom(const DeviceInfo_tag& real, std::mt19937& random) {
    DeviceInfo_tag phantom = real;
    phantom.mac[0] = kPhantomMacPrefix;
    phantom.mac[5] = static_cast<uint8_t>(random());
    return phantom;
}

std::vector<uint8_t> RealReplyReordered(const DeviceInfo_tag& device, std::mt19937& random) {
    std::vector<ReplyElement> elements = ElementsOf(device);
    std::shuffle(elements.begin(), elements.end(), random);
    elements.insert(
        elements.begin() + random() % (elements.size() + 1),
        {static_cast<uint8_t>(5 + random() % 0xFA), RandomBytes(random, random() % 20)});
    return SealReply(elements, random(), random() & 1);
}

std::vector<uint8_t> WithoutOneRequired(const DeviceInfo_tag& phantom, std::mt19937& random) {
    std::vector<ReplyElement> elements = ElementsOf(phantom);
    elements.erase(elements.begin() + random() % 3);
    return SealReply(elements, random());
}

// The name element claims more bytes than the datagram holds, so the walk stops before it.
std::vector<uint8_t> NameRunningPastEnd(const DeviceInfo_tag& phantom, std::mt19937& random) {
    std::vector<ReplyElement> elements = ElementsOf(phantom);
    elements.resize(3);  // MAC, addressing, name: the name's 18 bytes end the frame
    std::vector<uint8_t> frame = ClearReply(elements, false);
    frame.resize(frame.size() - 1 - random() % 16);
    SealFrame(frame, random());
    return frame;
}

std::vector<uint8_t> WithOneByteFlipped(std::vector<uint8_t> frame, std::mt19937& random) {
    frame[4 + random() % (frame.size() - 4)] ^= static_cast<uint8_t>(1 + random() % 255);
    return frame;
}

// A complete phantom reply padded after its terminator past the receive buffer: only a receive
// that notices the truncation keeps it out.
std::vector<uint8_t> OversizePhantom(const DeviceInfo_tag& phantom, std::mt19937& random) {
    std::vector<ReplyElement> elements = ElementsOf(phantom);
    const size_t padding = kReceiveBufferSize + random() % 400;
    for (size_t filled = 0; filled < padding; filled += 200) {
        elements.push_back({0x77, RandomBytes(random, 199)});
    }
    return SealReply(elements, random());
}

}  // namespace

DiscoveryFloodDatagram MakeDiscoveryFloodDatagram(uint32_t index,
                                                  const std::vector<DeviceInfo_tag>& realDevices) {
    std::mt19937 random(index * 2246822519u + 977u);
    const auto kind = static_cast<DiscoveryFloodKind>(index % kKindCount);
    const DeviceInfo_tag& real = realDevices[random() % realDevices.size()];
    const DeviceInfo_tag phantom = Phantom(real, random);
    switch (kind) {
        case DiscoveryFloodKind::RealDeviceReply:
            return {kind, RealReplyReordered(real, random)};
        case DiscoveryFloodKind::ScanRequest: {
            std::vector<uint8_t> request(12, 0);
            SealRequestFrame(request.data(), request.size(), [&random] { return random(); });
            return {kind, request};
        }
        case DiscoveryFloodKind::MissingRequiredElement:
            return {kind, WithoutOneRequired(phantom, random)};
        case DiscoveryFloodKind::ElementPastEnd:
            return {kind, NameRunningPastEnd(phantom, random)};
        case DiscoveryFloodKind::BadChecksum:
            return {kind, WithOneByteFlipped(SealReply(ElementsOf(phantom), random()), random)};
        case DiscoveryFloodKind::Short:
            return {kind, RandomBytes(random, random() % 7)};
        case DiscoveryFloodKind::Oversize:
            return {kind, OversizePhantom(phantom, random)};
        case DiscoveryFloodKind::RandomBytes:
            return {kind, RandomBytes(random, 7 + random() % (kReceiveBufferSize - 7))};
    }
    return {kind, {}};
}
