#include "tools/devsim/scan_answers.h"

#include <array>
#include <cstring>

#include "protocol/codec/commands.h"
#include "protocol/codec/reply_elements.h"
#include "protocol/codec/reply_encoder.h"

namespace {

// Larger than the PC's 1024-byte receive buffer.
constexpr size_t kOversizeBytes = 1100;
constexpr size_t kPaddingChunk = 200;
constexpr uint8_t kPaddingType = 7;  // a type the PC steps over

std::array<uint8_t, kAddressingDataSize> AddressingData(const DeviceInfo_tag& module) {
    namespace at = addressing_layout;
    std::array<uint8_t, kAddressingDataSize> data{};
    data[at::kIpMode] = module.ipMode;
    std::memcpy(data.data() + at::kIp, &module.ip, 4);
    std::memcpy(data.data() + at::kMask, &module.mask, 4);
    std::memcpy(data.data() + at::kGateway, &module.gateway, 4);
    return data;
}

std::span<const uint8_t> WireText(const std::array<uint8_t, 17>& field) {
    return std::span<const uint8_t>(field).first(kNameDataSize);
}

// Every element of the record, in the order a device sends them, leaving out a missing one.
ReplyBuilder RecordElements(const DeviceInfo_tag& module, const FaultSet& faults) {
    const auto missing = faults.missingElement;
    ReplyBuilder reply;
    if (missing != MissingElement::kMac) {
        reply.Element(ELEM_MAC, module.mac);
    }
    if (missing != MissingElement::kAddressing) {
        reply.Element(ELEM_ADDRESSING, AddressingData(module));
    }
    if (missing != MissingElement::kName) {
        reply.Element(ELEM_NAME, WireText(module.name));
    }
    reply.Element(ELEM_VERSION, module.version)
        .Element(ELEM_MODEL, WireText(module.model))
        .Element(ELEM_EXT, module.extInfo);
    return reply;
}

// Unknown elements after the record until the reply is longer than the PC may read.
void PadPastReceiveBuffer(ReplyBuilder& reply) {
    const std::array<uint8_t, kPaddingChunk> padding{};
    while (reply.Clear().size() < kOversizeBytes) {
        reply.Element(kPaddingType, padding);
    }
}

Datagram SealedReply(const DeviceInfo_tag& module, const FaultSet& faults, uint32_t seed) {
    ReplyBuilder reply = RecordElements(module, faults);
    if (faults.oversize) {
        PadPastReceiveBuffer(reply);
    }
    reply.Terminator();
    return reply.Seal(seed, faults.badChecksum ? ReplyBuilder::Checksum::kWrong
                                               : ReplyBuilder::Checksum::kCorrect);
}

std::vector<uint8_t> RandomBytes(size_t count, const RandomSource& random) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

// A module no real run has (its MAC is not locally administered like the simulator's).
DeviceInfo_tag NoiseModule() {
    DeviceInfo_tag module;
    module.mac = {0x0E, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::memcpy(module.name.data(), "NOISE", 5);
    return module;
}

Datagram NoiseDatagram(uint32_t kind, const RandomSource& random) {
    const DeviceInfo_tag module = NoiseModule();
    switch (kind) {
        case 0:
            return {};
        case 1:
            return RandomBytes(6, random);
        case 2:  // a correct frame whose body is one byte
            return ReplyBuilder().Raw(RandomBytes(1, random)).Seal(random());
        case 3:
            return ReplyBuilder()
                .Raw(RandomBytes(8 + random() % 300, random))
                .Seal(random(), ReplyBuilder::Checksum::kWrong);
        case 4:  // MAC and name, but no addressing
            return ReplyBuilder()
                .Element(ELEM_MAC, module.mac)
                .Element(ELEM_NAME, WireText(module.name))
                .Terminator()
                .Seal(random());
        case 5: {  // the name element claims more bytes than the datagram holds
            ReplyBuilder reply;
            reply.Element(ELEM_MAC, module.mac)
                .Element(ELEM_ADDRESSING, AddressingData(module))
                .ElementWithLength(kNameDataSize + 2, ELEM_NAME, WireText(module.name));
            return reply.Seal(random());
        }
        case 6: {  // a whole record in the first bytes, but too long to be read at all
            FaultSet oversize;
            oversize.oversize = true;
            return SealedReply(module, oversize, random());
        }
        default: {  // a scan request, sent where a reply is expected
            const auto request = EncodeScanRequest(random);
            return {request.begin(), request.end()};
        }
    }
}

constexpr uint32_t kNoiseKinds = 8;

}  // namespace

std::vector<Datagram> ScanAnswers(const DeviceInfo_tag& module, const FaultSet& faults,
                                  const RandomSource& random) {
    std::vector<Datagram> answers;
    if (faults.neverAnswer) {
        return answers;
    }
    answers.push_back(SealedReply(module, faults, random()));
    if (faults.answerTwiceDifferent) {
        DeviceInfo_tag changed = module;
        for (uint8_t& byte : changed.extInfo) {
            byte ^= 0xFF;
        }
        answers.push_back(SealedReply(changed, faults, random()));
    }
    return answers;
}

std::vector<Datagram> NoiseDatagrams(uint32_t count, const RandomSource& random) {
    std::vector<Datagram> noise;
    noise.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        noise.push_back(NoiseDatagram(i % kNoiseKinds, random));
    }
    return noise;
}
