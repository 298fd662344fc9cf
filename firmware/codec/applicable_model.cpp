#include "firmware/codec/applicable_model.h"

#include <algorithm>

namespace {

std::span<const uint8_t> UpToZero(std::span<const uint8_t> text) {
    return text.first(static_cast<size_t>(std::find(text.begin(), text.end(), 0) - text.begin()));
}

}  // namespace

bool ImageFitsModel(const FirmwareImage_tag& image, std::span<const uint8_t> moduleModel) {
    const std::span<const uint8_t> applicable = UpToZero(image.Payload(image.applicableModel));
    if (applicable.empty()) {
        return true;
    }
    return std::ranges::equal(applicable, UpToZero(moduleModel));
}
