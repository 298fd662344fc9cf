#include "firmware/codec/image_digest.h"

#include "firmware/codec/sha256.h"

std::string ImageSha256(const FirmwareImage_tag& image) {
    return Sha256Hex(image.fileData);
}

std::optional<std::string> ParseSha256Hex(std::string_view text) {
    constexpr size_t kDigits = 64;
    if (text.size() != kDigits) {
        return std::nullopt;
    }
    std::string digest;
    digest.reserve(kDigits);
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digest += c;
        } else if (c >= 'a' && c <= 'f') {
            digest += c;
        } else if (c >= 'A' && c <= 'F') {
            digest += static_cast<char>(c - 'A' + 'a');
        } else {
            return std::nullopt;
        }
    }
    return digest;
}
