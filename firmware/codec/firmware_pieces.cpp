#include <algorithm>
#include <cstring>

#include "firmware/codec/firmware_image.h"

namespace {

constexpr uint32_t kBufferRoom = 512;

}  // namespace

uint32_t CopyHeaderBlock(const FirmwareImage_tag* image, uint8_t* buffer) {
    if (image == nullptr || !image->header.present) {
        return 0;
    }
    const std::span<const uint8_t> header = image->Payload(image->header);
    if (header.size() > kBufferRoom) {
        return 0;
    }
    std::memcpy(buffer, header.data(), header.size());
    return static_cast<uint32_t>(header.size());
}

uint32_t CopyFirmwarePiece(const FirmwareImage_tag* image, uint8_t* buffer, uint32_t offset,
                           uint32_t& percent) {
    if (image == nullptr || !image->firmware.present) {
        percent = 0;
        return 0;
    }
    const std::span<const uint8_t> firmware = image->Payload(image->firmware);
    const auto length = static_cast<uint32_t>(firmware.size());
    if (offset >= length) {
        percent = 100;
        return 0;
    }
    const uint32_t count = std::min(kBufferRoom, length - offset);
    std::memcpy(buffer, firmware.data() + offset, count);
    // The product is taken in 64 bits so that it cannot wrap, whatever the length; within the
    // 1 MiB file limit it equals the 32-bit result.
    percent = static_cast<uint32_t>(uint64_t{offset} * 100 / length);
    return count;
}
