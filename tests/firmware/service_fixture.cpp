#include "tests/firmware/service_fixture.h"

#include "firmware/codec/firmware_crc32.h"
#include "tools/testkit/image_builder.h"

LoadedImage::LoadedImage(uint32_t firmwareLength, std::vector<uint8_t> version,
                         std::vector<uint8_t> applicableModel) {
    const auto bytes = testkit::ImageBuilder()
                           .Section(testkit::kVersionSection, version)
                           .HeaderBlock(testkit::SampleHeaderBlock())
                           .Firmware(testkit::SampleFirmware(firmwareLength))
                           .Section(testkit::kApplicableModelSection, applicableModel)
                           .Build();
    std::string info;
    LoadFirmwareImageFromBytes(bytes, image, info);
}

std::span<const uint8_t> LoadedImage::header() const {
    return image.Payload(image.header);
}

std::span<const uint8_t> LoadedImage::firmware() const {
    return image.Payload(image.firmware);
}

std::vector<uint8_t> ServiceDatagram(uint8_t type, std::span<const uint8_t> payload,
                                     int lengthSkew) {
    std::vector<uint8_t> datagram(7 + payload.size());
    const auto length = static_cast<uint16_t>(static_cast<int>(payload.size()) + lengthSkew);
    datagram[4] = static_cast<uint8_t>(length);
    datagram[5] = static_cast<uint8_t>(length >> 8);
    datagram[6] = type;
    std::copy(payload.begin(), payload.end(), datagram.begin() + 7);
    const uint32_t crc = firmwareCrc32(datagram.data() + 4, int64_t(datagram.size() - 4));
    for (int i = 0; i < 4; ++i) {
        datagram[i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    return datagram;
}

std::vector<uint8_t> PieceRequest(uint32_t offset) {
    const uint8_t payload[4] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                static_cast<uint8_t>(offset >> 16),
                                static_cast<uint8_t>(offset >> 24)};
    return ServiceDatagram(5, payload);
}

uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
