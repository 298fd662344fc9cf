#pragma once

#include <cstdint>

#include "firmware/update_tracking.h"
#include "firmware/wave_schedule.h"
#include "firmware/who_is_told.h"

// How one update campaign goes: which modules are told by their version, in which waves, and
// whether the service also answers modules no target names.
struct CampaignRules {
    VersionRules versions;
    WaveLimits waves;
    bool serveUnlisted = false;
    // How long a module that fetched whole may take to be heard again.
    int64_t confirmMs = CUpdateTracking::Timeouts{}.confirmMs;
    // Told first, spread over the interfaces; the rest are told only once every one of them is
    // updated and holdMs more have passed. 0: no canary.
    size_t canary = 0;
    int64_t holdMs = 0;

    // Told all at once by update-all per interface, as without any of these rules.
    bool AllAtOnce() const { return waves.maxParallel == 0 && canary == 0; }
};
