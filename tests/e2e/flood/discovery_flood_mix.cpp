/*
 * Builds one flood datagram from an index. The index seeds a random generator and, by its
 * remainder, picks the kind; the generator then chooses a real record, derives a phantom from it
 * and feeds the builder for that kind. The builders share this one generator, so adding or moving
 * a draw changes the datagrams that follow from it.
 */
#include "tests/e2e/flood/discovery_flood_mix.h"

#include <algorithm>
#include <random>

#include "protocol/codec/frame.h"
#include "protocol/codec/reply_encoder.h"

namespace {

constexpr size_t kReceiveBufferSize = 1024;
// Comes to 8, and holds only while RandomBytes stays the last enumerator.
constexpr int kKindCount = static_cast<int>(DiscoveryFloodKind::RandomBytes) + 1;

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

struct Element {
    uint8_t type;
    std::vector<uint8_t> data;
};

// The value is already in network order, so its bytes are copied as they lie in memory.
void AppendAddress(std::vector<uint8_t>& data, uint32_t networkOrder) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
    data.insert(data.end(), bytes, bytes + 4);
}

// The elements that carry every field of the record: MAC, addressing, name, version, model,
// extended data.
std::vector<Element> ElementsOf(const DeviceInfo_tag& device) {
    std::vector<uint8_t> addressing{device.ipMode};
    AppendAddress(addressing, device.ip);
    AppendAddress(addressing, device.mask);
    AppendAddress(addressing, device.gateway);
    // Order matters: WithoutOneRequired erases one of the first three, and NameRunningPastEnd
    // takes the name from index 2.
    return {
        {0, {device.mac.begin(), device.mac.end()}},
        {1, addressing},
        {2, {device.name.begin(), device.name.begin() + 16}},
        {3, {device.version.begin(), device.version.end()}},
        {4, {device.model.begin(), device.model.begin() + 16}},
        {0xFF, {device.extInfo.begin(), device.extInfo.end()}},
    };
}

ReplyBuilder Build(const std::vector<Element>& elements) {
    ReplyBuilder builder;
    for (const Element& element : elements) {
        builder.Element(element.type, element.data);
    }
    return builder;
}

// Only the MAC differs from the real record: a fixed first byte and a random last one.
DeviceInfo_tag Phantom(const DeviceInfo_tag& real, std::mt19937& random) {
    DeviceInfo_tag phantom = real;
    phantom.mac[0] = kPhantomMacPrefix;
    phantom.mac[5] = static_cast<uint8_t>(random());
    return phantom;
}

std::vector<uint8_t> RealReplyReordered(const DeviceInfo_tag& device, std::mt19937& random) {
    std::vector<Element> elements = ElementsOf(device);
    std::shuffle(elements.begin(), elements.end(), random);
    // The type is 5 + (0 to 249), so 5 to 254, which never collides with the known types 0 to 4
    // and 0xFF. The element carries 0 to 19 bytes and may land anywhere, including the end.
    elements.insert(
        elements.begin() + random() % (elements.size() + 1),
        {static_cast<uint8_t>(5 + random() % 0xFA), RandomBytes(random, random() % 20)});
    ReplyBuilder builder = Build(elements);
    // About half the replies end without a terminator; they are expected to merge just the same.
    if (random() & 1) {
        builder.Terminator();
    }
    return builder.Seal(random());
}

std::vector<uint8_t> WithoutOneRequired(const DeviceInfo_tag& phantom, std::mt19937& random) {
    std::vector<Element> elements = ElementsOf(phantom);
    // Drops the MAC, the addressing or the name.
    elements.erase(elements.begin() + random() % 3);
    return Build(elements).Terminator().Seal(random());
}

// The name element, last in the datagram, claims more bytes than are left, so the walk stops
// before it.
std::vector<uint8_t> NameRunningPastEnd(const DeviceInfo_tag& phantom, std::mt19937& random) {
    std::vector<Element> elements = ElementsOf(phantom);
    std::vector<uint8_t> name = elements[2].data;
    // 16 - 1 - (0 to 15) leaves 0 to 15 bytes, so the name is at least one byte short.
    name.resize(name.size() - 1 - random() % 16);
    elements.resize(2);
    return Build(elements).ElementWithLength(17, 2, name).Seal(random());
}

std::vector<uint8_t> WithOneByteFlipped(std::vector<uint8_t> frame, std::mt19937& random) {
    // XOR with 1 to 255 always changes the byte. The first four bytes are left alone, and the
    // frame must be longer than that.
    frame[4 + random() % (frame.size() - 4)] ^= static_cast<uint8_t>(1 + random() % 255);
    return frame;
}

// A complete phantom reply padded after its terminator past the receive buffer: only a receive
// that notices the truncation keeps it out.
std::vector<uint8_t> OversizePhantom(const DeviceInfo_tag& phantom, std::mt19937& random) {
    ReplyBuilder builder = Build(ElementsOf(phantom));
    // The padding alone is 1024 to 1423 bytes, so the whole datagram always exceeds the buffer.
    builder.Terminator().Raw(RandomBytes(random, kReceiveBufferSize + random() % 400));
    return builder.Seal(random());
}

}  // namespace

DiscoveryFloodDatagram MakeDiscoveryFloodDatagram(uint32_t index,
                                                  const std::vector<DeviceInfo_tag>& realDevices) {
    // The unsigned product wraps, and its odd multiplier gives every index a different seed.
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
            return {kind, WithOneByteFlipped(Build(ElementsOf(phantom)).Seal(random()), random)};
        case DiscoveryFloodKind::Short:
            // 0 to 6 bytes; the RandomBytes kind below starts at 7 and ends at 1023, still within
            // the buffer.
            return {kind, RandomBytes(random, random() % 7)};
        case DiscoveryFloodKind::Oversize:
            return {kind, OversizePhantom(phantom, random)};
        case DiscoveryFloodKind::RandomBytes:
            return {kind, RandomBytes(random, 7 + random() % (kReceiveBufferSize - 7))};
    }
    return {kind, {}};
}
