#pragma once

#include "firmware/wave_schedule.h"
#include "firmware/who_is_told.h"

// How one update campaign goes: which modules are told by their version, in which waves, and
// whether the service also answers modules no target names.
struct CampaignRules {
    VersionRules versions;
    WaveLimits waves;
    bool serveUnlisted = false;

    // Told all at once by update-all per interface, as without any of these rules.
    bool AllAtOnce() const { return waves.maxParallel == 0; }
};
