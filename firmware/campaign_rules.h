#pragma once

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

    // Told all at once by update-all per interface, as without any of these rules.
    bool AllAtOnce() const { return waves.maxParallel == 0; }
};
