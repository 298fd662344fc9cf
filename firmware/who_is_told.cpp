#include "firmware/who_is_told.h"

#include <algorithm>

#include "firmware/codec/applicable_model.h"

std::optional<std::array<uint8_t, 3>> ImageVersion(const FirmwareImage_tag& image) {
    const std::span<const uint8_t> payload = image.Payload(image.version);
    if (!image.version.present || payload.size() != 3) {
        return std::nullopt;
    }
    return std::array<uint8_t, 3>{payload[0], payload[1], payload[2]};
}

VersionStanding StandingOf(const std::array<uint8_t, 3>& module,
                           const std::array<uint8_t, 3>& image) {
    if (module == image) {
        return VersionStanding::Current;
    }
    return std::lexicographical_compare(module.begin(), module.end(), image.begin(), image.end())
               ? VersionStanding::Older
               : VersionStanding::Newer;
}

bool IsTold(VersionStanding standing, const VersionRules& rules) {
    switch (standing) {
        case VersionStanding::Older:
            return true;
        case VersionStanding::Current:
            return rules.reinstall;
        case VersionStanding::Newer:
            return rules.allowDowngrade;
    }
    return true;
}

bool WaitsForRecord(const FirmwareImage_tag& image, const DeviceInfo_tag& record, bool anyModel) {
    return anyModel || ImageFitsModel(image, record.model);
}

std::optional<UpdateResult> WhyNotTold(const DeviceInfo_tag& record, bool waitedFor,
                                       std::optional<std::array<uint8_t, 3>> imageVersion,
                                       const VersionRules& rules) {
    if (!waitedFor) {
        return UpdateResult::NotApplicable;
    }
    if (!imageVersion) {
        return std::nullopt;
    }
    const VersionStanding standing = StandingOf(record.version, *imageVersion);
    if (IsTold(standing, rules)) {
        return std::nullopt;
    }
    return standing == VersionStanding::Current ? UpdateResult::Current : UpdateResult::Newer;
}

std::optional<UpdateResult> WhyNotTold(const DeviceInfo_tag& record, const FirmwareImage_tag& image,
                                       bool anyModel, const VersionRules& rules) {
    return WhyNotTold(record, WaitsForRecord(image, record, anyModel), ImageVersion(image), rules);
}
