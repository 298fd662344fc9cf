#include "tools/testkit/image_builder.h"

#include <cstdio>

#include "common/little_endian.h"
#include "firmware/codec/firmware_crc32.h"

namespace testkit {

namespace {

void AppendLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t encoded[4];
    WriteLe32(encoded, value);
    bytes.insert(bytes.end(), encoded, encoded + 4);
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

ImageBuilder& ImageBuilder::Magic(uint32_t magic) {
    magic_ = magic;
    return *this;
}

ImageBuilder& ImageBuilder::Section(uint8_t type, std::span<const uint8_t> payload,
                                    SectionFault fault) {
    std::vector<uint8_t> covered{type};
    covered.insert(covered.end(), payload.begin(), payload.end());
    const uint32_t crc =
        fault.crc.value_or(firmwareCrc32(covered.data(), static_cast<int64_t>(covered.size())));
    AppendLe32(body_, fault.length.value_or(static_cast<uint32_t>(payload.size())));
    AppendLe32(body_, crc);
    body_.insert(body_.end(), covered.begin(), covered.end());
    return *this;
}

ImageBuilder& ImageBuilder::TextSection(uint8_t type, std::string_view text, SectionFault fault) {
    return Section(type, AsBytes(text), fault);
}

ImageBuilder& ImageBuilder::BadCrcSection(uint8_t type, std::span<const uint8_t> payload) {
    std::vector<uint8_t> covered{type};
    covered.insert(covered.end(), payload.begin(), payload.end());
    const uint32_t crc = firmwareCrc32(covered.data(), static_cast<int64_t>(covered.size()));
    return Section(type, payload, {.crc = crc ^ 1});
}

ImageBuilder& ImageBuilder::Raw(std::span<const uint8_t> bytes) {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
}

ImageBuilder& ImageBuilder::Description(std::string_view text) {
    return TextSection(kDescriptionSection, text);
}

ImageBuilder& ImageBuilder::Version(uint8_t major, uint8_t minor, uint8_t patch) {
    const uint8_t version[] = {major, minor, patch};
    return Section(kVersionSection, version);
}

ImageBuilder& ImageBuilder::ProductModel(std::string_view text) {
    return TextSection(kProductModelSection, text);
}

ImageBuilder& ImageBuilder::CreationTime(int64_t secondsSince1970) {
    uint8_t seconds[8];
    WriteLe32(seconds, static_cast<uint32_t>(secondsSince1970));
    WriteLe32(seconds + 4, static_cast<uint32_t>(static_cast<uint64_t>(secondsSince1970) >> 32));
    return Section(kCreationTimeSection, seconds);
}

ImageBuilder& ImageBuilder::HeaderBlock(std::span<const uint8_t> block) {
    return Section(kHeaderBlockSection, block);
}

ImageBuilder& ImageBuilder::Firmware(std::span<const uint8_t> data) {
    return Section(kFirmwareSection, data);
}

ImageBuilder& ImageBuilder::ApplicableModel(std::string_view text) {
    return TextSection(kApplicableModelSection, text);
}

std::vector<uint8_t> ImageBuilder::Build() const {
    std::vector<uint8_t> image;
    image.reserve(Size());
    AppendLe32(image, magic_);
    image.insert(image.end(), body_.begin(), body_.end());
    return image;
}

std::vector<uint8_t> SampleHeaderBlock() {
    std::vector<uint8_t> block(kHeaderBlockSize);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(0x80 + i);
    }
    return block;
}

std::vector<uint8_t> SampleFirmware(size_t count) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    return data;
}

ImageBuilder ValidImage(const ImageContents& contents) {
    ImageBuilder builder;
    if (contents.description) {
        builder.Description(*contents.description);
    }
    builder.Version(contents.version[0], contents.version[1], contents.version[2]);
    if (contents.productModel) {
        builder.ProductModel(*contents.productModel);
    }
    if (contents.creationTime) {
        builder.CreationTime(*contents.creationTime);
    }
    builder.HeaderBlock(SampleHeaderBlock())
        .Firmware(contents.firmware)
        .ApplicableModel(contents.applicableModel);
    return builder;
}

bool WriteBytesToFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // An empty span may carry a null pointer, which fwrite must not see.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace testkit
