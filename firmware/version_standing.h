#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "firmware/codec/firmware_image.h"

// Where a module's reported software version stands against the image's.
enum class VersionStanding : uint8_t {
    Older,    // told
    Current,  // the same version: not told unless reinstalling
    Newer,    // a newer version than the image: not told unless downgrading is allowed
};

struct VersionRules {
    bool reinstall = false;       // tell current modules too
    bool allowDowngrade = false;  // tell modules newer than the image too
};

// The image's version, when its version section holds the three bytes major, minor, patch; an
// image without that compares with nothing, and every module is told as before.
std::optional<std::array<uint8_t, 3>> ImageVersion(const FirmwareImage_tag& image);

// Major, then minor, then patch, each as an unsigned number.
VersionStanding StandingOf(const std::array<uint8_t, 3>& module,
                           const std::array<uint8_t, 3>& image);

bool IsTold(VersionStanding standing, const VersionRules& rules);
