// The image loader on any bytes, then the header block and pieces at offsets taken from the
// input. Seeds in fuzz/corpus/image_loader/ come from the firmware codec tests' fixtures
// (written by fuzz/seeds/write_fuzz_seeds).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "firmware/codec/firmware_image.h"
#include "firmware/codec/image_info_text.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void CheckRecord(bool loaded, const FirmwareImage_tag& image, const std::string& info) {
    if (!loaded) {
        Require(image.fileData.empty() && !image.header.present && !image.firmware.present);
        Require(EndsWith(info, image_info::kFileErrorLine));
        return;
    }
    for (const ImageSectionRef* section :
         {&image.header, &image.firmware, &image.applicableModel, &image.version}) {
        Require(section->present && image.Payload(*section).size() == section->length);
    }
    Require(image.header.length == 128);
}

void CheckPiece(const FirmwareImage_tag& image, uint32_t offset) {
    uint8_t buffer[512];
    uint32_t percent = 0;
    const uint32_t count = CopyFirmwarePiece(&image, buffer, offset, percent);
    Require(count <= sizeof buffer && percent <= 100);
    Require((count == 0) == (percent == 100 || !image.firmware.present));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader owns an exact-size heap copy, so any read past the file is caught.
    std::vector<uint8_t> bytes(data, data + size);
    FirmwareImage_tag image;
    std::string info;
    const bool loaded = LoadFirmwareImageFromBytes(std::move(bytes), image, info);
    CheckRecord(loaded, image, info);

    uint8_t header[512];
    Require(CopyHeaderBlock(&image, header) == (loaded ? 128u : 0u));
    const uint32_t length = image.firmware.length;
    const uint32_t fromInput = size >= 4 ? ReadLe32(data + size - 4) : 0;
    for (uint32_t offset :
         {0u, length / 2, length - 1, length, length + 1, fromInput, fromInput % (length + 1)}) {
        CheckPiece(image, offset);
    }
    return 0;
}
