#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "firmware/campaign_rules.h"
#include "firmware/update_tracking.h"
#include "history/history_writer.h"
#include "protocol/codec/device_info.h"

// The policy of one update over the job's tracking: which records are told (by model and by
// version), when (all at once, or in waves by update-one), again after a failure, and which are
// skipped once failures reach the limit; and each outcome written to the history as soon as it
// is known. The job owns it and tells the modules it names.
class CUpdateCampaign {
public:
    struct Tellers {
        std::function<void(const DeviceInfo_tag&)> one;  // update-one through the record's socket
        std::function<void()> all;                       // update-all through every socket
        // Before a record is told, by either: where its intent is written down (may be empty).
        std::function<void(const DeviceInfo_tag&)> intent;
    };

    // Starts a campaign of the records; those told at once are told before it returns.
    // imageVersion: the image's three version bytes, when it has them.
    void Begin(const std::vector<DeviceInfo_tag>& records, const std::vector<bool>& waitedFor,
               std::optional<std::array<uint8_t, 3>> imageVersion, const CampaignRules& rules,
               CUpdateTracking& tracking, int64_t nowMs, const Tellers& tell);
    // One more module told by itself (the settings dialog's update-one, or a retry of one that
    // failed): no rule applies; one told before counts one more attempt.
    void AddTold(const DeviceInfo_tag& record, CUpdateTracking& tracking, int64_t nowMs);
    // The modules whose outcome is failed or timed out.
    std::vector<DeviceInfo_tag> FailedRecords(const CUpdateTracking& tracking) const;
    // After the tracking moved: ended attempts make room for the next, failures are retried.
    void Advance(CUpdateTracking& tracking, int64_t nowMs, const Tellers& tell);
    // The campaign ends: modules never told are skipped.
    void Stop(CUpdateTracking& tracking, int64_t nowMs);
    // The canary did not all end updated: the campaign stopped there.
    bool CanaryFailed() const { return m_canaryFailed; }

    // The times the tracking's target i was told.
    uint32_t Attempts(size_t target) const;
    // The version the tracking's target i reported.
    std::array<uint8_t, 3> ReportedVersion(size_t target) const;

    // Writes each outcome the report shows that is not written yet: one per attempt, and one
    // more should the attempt's outcome change (a module that timed out and then finished).
    void WriteKnownOutcomes(const CUpdateTracking& tracking, IHistoryWriter& history,
                            const std::string& imageVersion, const std::string& imageSha256);

private:
    struct Entry {
        DeviceInfo_tag record;
        size_t target = kNotEntered;  // index in the tracking once entered
        size_t wave = kNotInWaves;    // index in the schedule
        uint32_t attempts = 0;
        std::optional<UpdateResult> written =
            std::nullopt;  // this attempt's outcome in the history
    };
    static constexpr size_t kNotEntered = static_cast<size_t>(-1);
    static constexpr size_t kNotInWaves = static_cast<size_t>(-1);

    // Into the tracking: told (Updating), or not told with the result that says why.
    size_t Enter(size_t entry, CUpdateTracking& tracking, UpdateResult result, int64_t nowMs);
    // Enters the schedule's next modules as told; byOne tells each by update-one (otherwise the
    // caller has sent update-all).
    void TellWave(CUpdateTracking& tracking, int64_t nowMs, const Tellers& tell, bool byOne);
    // Puts `count` of the wave's modules first, taking each interface in turn.
    void PutCanaryFirst(size_t count);
    // While the canary holds the rest back: stops the campaign when one of it did not end
    // updated, lets the rest go once all did and the hold is over.
    void WatchCanary(CUpdateTracking& tracking, int64_t nowMs);

    std::vector<Entry> m_entries;
    std::vector<size_t> m_waveEntries;  // schedule index -> entry
    std::optional<CWaveSchedule> m_waves;
    std::vector<size_t> m_entryOfTarget;  // tracking index -> entry
    size_t m_canary = 0;                  // the first schedule indexes
    int64_t m_holdMs = 0;
    std::optional<int64_t> m_canaryUpdatedAt;
    bool m_canaryFailed = false;
};
