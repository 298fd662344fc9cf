#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "firmware/codec/firmware_image.h"
#include "firmware/update_tracking.h"
#include "protocol/codec/device_info.h"

// Who is told to update, and why the others are left alone: the one rule that update --check,
// the main list's tooltip, the update dialog and the run itself all ask.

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

// Whether an update of this image waits for the module: update-all makes a module of another
// model skip the command, unless the operator asked to wait for every model (or named the module
// itself).
bool WaitsForRecord(const FirmwareImage_tag& image, const DeviceInfo_tag& record, bool anyModel);

// Why a record is left alone: NotApplicable (another model, not waited for), Current or Newer
// (by its version, unless the rules tell it); nothing when it is told. A told module is told at
// once or in a later wave, and skipped if the campaign stops first (see CUpdateCampaign).
std::optional<UpdateResult> WhyNotTold(const DeviceInfo_tag& record, bool waitedFor,
                                       std::optional<std::array<uint8_t, 3>> imageVersion,
                                       const VersionRules& rules);
// The same, from the image and the operator's model choice.
std::optional<UpdateResult> WhyNotTold(const DeviceInfo_tag& record, const FirmwareImage_tag& image,
                                       bool anyModel, const VersionRules& rules);
