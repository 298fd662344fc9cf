#include "firmware/version_standing.h"

#include <algorithm>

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
