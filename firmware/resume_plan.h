#pragma once

#include <array>
#include <optional>
#include <vector>

#include "firmware/update_target.h"
#include "firmware/update_tracking.h"
#include "history/campaign_record.h"
#include "protocol/codec/device_info.h"

// How a resumed campaign goes on, from its journal and a new scan: a target that is settled
// keeps its result; one that reports the image's version now is updated without being told; one
// the scan did not hear timed out (the campaign stays resumable); the rest are told again.
struct ResumePlan {
    struct Settled {
        UpdateTarget_tag target;
        UpdateResult result = UpdateResult::Updated;
        bool changed = false;  // a result of this resume, to be written down
        TargetOutcome Outcome() const { return {result, 0, 0, true, {}, false}; }
    };
    std::vector<DeviceInfo_tag> toTell;  // in the campaign's order
    std::vector<Settled> settled;
};

ResumePlan PlanResume(const std::vector<CampaignTarget>& targets,
                      const std::vector<DeviceInfo_tag>& scanned,
                      std::optional<std::array<uint8_t, 3>> imageVersion);

// The result a journal names; nothing for a name that is not a final result.
std::optional<UpdateResult> UpdateResultFromName(std::string_view name);
