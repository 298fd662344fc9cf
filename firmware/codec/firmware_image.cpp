#include "firmware/codec/firmware_image.h"

#include "common/little_endian.h"
#include "firmware/codec/firmware_crc32.h"
#include "firmware/codec/image_info_text.h"

namespace {

// A section: length (4), crc (4) over type and payload, type (1), payload (length).
constexpr size_t kMagicSize = 4;
constexpr size_t kSectionHeadSize = 9;
constexpr size_t kSectionLengthOffset = 0;
constexpr size_t kSectionCrcOffset = 4;
constexpr size_t kSectionTypeOffset = 8;
// Fewer bytes than this after the last section are slack, not a section.
constexpr size_t kIgnoredTailMax = 5;
constexpr uint32_t kHeaderBlockSize = 128;

enum SectionType : uint8_t {
    kDescription = 1,
    kSoftwareVersion = 2,
    kProductModel = 3,
    kCreationTime = 4,
    kHeaderBlock = 5,
    kFirmwareData = 6,
    kApplicableModel = 7,
};

// Adds the section's info line and takes its reference; false for a header block of the wrong size.
bool AcceptSection(uint8_t type, ImageSectionRef section, FirmwareImage_tag& image,
                   std::string& info) {
    const std::span<const uint8_t> payload = image.Payload(section);
    switch (type) {
        case kDescription:
            image_info::AppendTextLine(info, {}, payload);
            return true;
        case kSoftwareVersion:
            image_info::AppendVersionLine(info, payload);
            image.version = section;
            return true;
        case kProductModel:
            image_info::AppendTextLine(info, image_info::kProductModelLabel, payload);
            return true;
        case kCreationTime:
            image_info::AppendCreationTimeLine(info, payload);
            return true;
        case kHeaderBlock:
            image.header = section;
            return section.length == kHeaderBlockSize;
        case kFirmwareData:
            image.firmware = section;
            return true;
        case kApplicableModel:
            image_info::AppendTextLine(info, image_info::kApplicableModelLabel, payload);
            image.applicableModel = section;
            return true;
        default:
            return true;  // unknown types are skipped once their crc has matched
    }
}

// Walks the sections after the magic; false at the first one that is cut short, fails its crc
// or is not acceptable.
bool WalkSections(FirmwareImage_tag& image, std::string& info) {
    const uint8_t* file = image.fileData.data();
    size_t position = kMagicSize;
    size_t remaining = image.fileData.size() - position;
    while (remaining > kIgnoredTailMax) {
        if (remaining < kSectionHeadSize) {
            return false;
        }
        const uint8_t* head = file + position;
        const uint32_t length = ReadLe32(head + kSectionLengthOffset);
        if (length > remaining - kSectionHeadSize) {
            return false;
        }
        const uint32_t crc = ReadLe32(head + kSectionCrcOffset);
        if (firmwareCrc32(head + kSectionTypeOffset, int64_t{length} + 1) != crc) {
            return false;
        }
        const ImageSectionRef section{true, static_cast<uint32_t>(position + kSectionHeadSize),
                                      length};
        if (!AcceptSection(head[kSectionTypeOffset], section, image, info)) {
            return false;
        }
        position += kSectionHeadSize + length;
        remaining -= kSectionHeadSize + length;
    }
    return true;
}

bool IsValidImage(FirmwareImage_tag& image, std::string& info) {
    const std::vector<uint8_t>& file = image.fileData;
    if (file.size() < kImageMinSize || file.size() > kImageMaxSize) {
        return false;
    }
    if (ReadLe32(file.data()) != kImageMagic || !WalkSections(image, info)) {
        return false;
    }
    return image.header.present && image.firmware.present && image.applicableModel.present &&
           image.version.present;
}

}  // namespace

std::span<const uint8_t> FirmwareImage_tag::Payload(const ImageSectionRef& section) const {
    if (!section.present || section.offset > fileData.size() ||
        section.length > fileData.size() - section.offset) {
        return {};
    }
    return {fileData.data() + section.offset, section.length};
}

bool LoadFirmwareImageFromBytes(std::vector<uint8_t> bytes, FirmwareImage_tag& image,
                                std::string& info) {
    info.clear();
    image = FirmwareImage_tag{};
    image.fileData = std::move(bytes);
    if (IsValidImage(image, info)) {
        return true;
    }
    info += image_info::kFileErrorLine;
    image = FirmwareImage_tag{};
    return false;
}
