#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/codec/firmware_image.h"

// Firmware image files made to order for tests, fuzz seeds, the simulator and benchmarks: every
// field can be right or deliberately wrong, so no fixture is ever a stored blob.
namespace testkit {

enum ImageSectionType : uint8_t {
    kDescriptionSection = 1,
    kVersionSection = 2,
    kProductModelSection = 3,
    kCreationTimeSection = 4,
    kHeaderBlockSection = 5,
    kFirmwareSection = 6,
    kApplicableModelSection = 7,
};

constexpr size_t kHeaderBlockSize = 128;

// Deliberate faults of one section; unset fields are computed correctly.
struct SectionFault {
    std::optional<uint32_t> length{};  // written instead of the payload's size
    std::optional<uint32_t> crc{};     // written instead of the real crc
};

class ImageBuilder {
public:
    ImageBuilder& Magic(uint32_t magic);
    ImageBuilder& Section(uint8_t type, std::span<const uint8_t> payload, SectionFault fault = {});
    ImageBuilder& TextSection(uint8_t type, std::string_view text, SectionFault fault = {});
    // A section whose crc is off by one bit.
    ImageBuilder& BadCrcSection(uint8_t type, std::span<const uint8_t> payload);
    // Bytes after the last section, or anywhere in between.
    ImageBuilder& Raw(std::span<const uint8_t> bytes);

    ImageBuilder& Description(std::string_view text);
    ImageBuilder& Version(uint8_t major, uint8_t minor, uint8_t patch);
    ImageBuilder& ProductModel(std::string_view text);
    ImageBuilder& CreationTime(int64_t secondsSince1970);
    ImageBuilder& HeaderBlock(std::span<const uint8_t> block);
    ImageBuilder& Firmware(std::span<const uint8_t> data);
    ImageBuilder& ApplicableModel(std::string_view text);

    size_t Size() const { return sizeof magic_ + body_.size(); }
    std::vector<uint8_t> Build() const;

private:
    uint32_t magic_ = kImageMagic;
    std::vector<uint8_t> body_;
};

// What a typical valid image carries; optional lines are left out when unset.
// A version newer than any simulated module reports (their majors run from 1 to 9 in plants of
// fewer than 65,536 modules): an image the lab's modules all take.
constexpr std::array<uint8_t, 3> kNewerThanSimulatedModules{200, 0, 0};

struct ImageContents {
    std::vector<uint8_t> firmware;
    std::array<uint8_t, 3> version{1, 2, 3};
    std::string applicableModel = "VM100";
    std::optional<std::string> productModel{};
    std::optional<int64_t> creationTime{};
    std::optional<std::string> description{};
};

// A 128-byte header block whose bytes tell it apart from firmware data (0x80, 0x81, ...).
std::vector<uint8_t> SampleHeaderBlock();
// count bytes of a repeating, position-dependent pattern, so that a shifted piece never matches.
std::vector<uint8_t> SampleFirmware(size_t count);

// Sections in this order: description, version, product model, creation time, header block,
// firmware, applicable model. More sections can be appended to the builder.
ImageBuilder ValidImage(const ImageContents& contents);

// False when the file cannot be written whole.
bool WriteBytesToFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace testkit
