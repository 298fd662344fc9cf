#include "firmware/resume_plan.h"

#include <algorithm>
#include <cstring>

#include "protocol/codec/device_info_text.h"

namespace {

constexpr UpdateResult kFinalResults[] = {
    UpdateResult::Updated,       UpdateResult::Failed,      UpdateResult::Timeout,
    UpdateResult::NotApplicable, UpdateResult::Interrupted, UpdateResult::Current,
    UpdateResult::Newer,         UpdateResult::Skipped,
};

// A target the scan did not hear, as the journal names it.
UpdateTarget_tag JournaledTarget(const CampaignTarget& row) {
    UpdateTarget_tag target;
    target.interfaceName = row.interface;
    ParseMac(row.mac, target.mac);
    ParseIp(row.address, target.ip);
    std::memcpy(target.model.data(), row.model.data(),
                std::min(row.model.size(), target.model.size() - 1));
    return target;
}

}  // namespace

std::optional<UpdateResult> UpdateResultFromName(std::string_view name) {
    for (const UpdateResult result : kFinalResults) {
        if (name == UpdateResultName(result)) {
            return result;
        }
    }
    return std::nullopt;
}

ResumePlan PlanResume(const std::vector<CampaignTarget>& targets,
                      const std::vector<DeviceInfo_tag>& scanned,
                      std::optional<std::array<uint8_t, 3>> imageVersion) {
    ResumePlan plan;
    for (const CampaignTarget& row : targets) {
        const auto heard = std::find_if(scanned.begin(), scanned.end(), [&](const auto& record) {
            return FormatMac(record.mac) == row.mac &&
                   TargetOfRecord(record).interfaceName == row.interface;
        });
        const bool found = heard != scanned.end();
        const UpdateTarget_tag target = found ? TargetOfRecord(*heard) : JournaledTarget(row);
        if (CampaignTargetSettled(row.result)) {
            plan.settled.push_back({target, *UpdateResultFromName(row.result), false});
        } else if (!found) {
            plan.settled.push_back({target, UpdateResult::Timeout, true});
        } else if (imageVersion && heard->version == *imageVersion) {
            plan.settled.push_back({target, UpdateResult::Updated, true});
        } else {
            plan.toTell.push_back(*heard);
        }
    }
    return plan;
}
