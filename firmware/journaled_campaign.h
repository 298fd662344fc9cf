#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "history/campaign_journal.h"
#include "history/history_writer.h"

class CHistoryStore;
class CUpdateJob;
struct DeviceInfo_tag;
struct UpdateTarget_tag;

// One update job's campaign in the journal: begun (or taken up again) with its targets, each
// target's intent written as the job is about to tell it, each outcome as the job writes it to
// the history (whose entries carry the campaign's id), and its state when it stops: once every
// module it told has its outcome (paused or done), or when the front end ends it. Targets are
// known by MAC and interface, as the job's are.
class CJournaledCampaign : public IHistoryWriter {
public:
    explicit CJournaledCampaign(CHistoryStore& history);

    // A new campaign of these records (in order): its id, 0 when the journal cannot be written
    // (the campaign still runs, and its outcomes still reach the history).
    int64_t Begin(const CampaignStart& start, const std::vector<DeviceInfo_tag>& records);
    // A campaign read back from the journal, to resume: false, with the reason, when another
    // live process runs it or it cannot be written.
    bool TakeUp(int64_t id, const std::vector<CampaignTarget>& targets, QString& reason);
    // From now on the job writes its intents and outcomes here.
    void Attach(CUpdateJob& job);

    int64_t Id() const { return m_id; }
    // The times a target was told in earlier runs of this campaign.
    uint32_t EarlierAttempts(const UpdateTarget_tag& target) const;
    // The campaign stops: aborted, else done when every target is settled, else paused.
    CampaignState End(bool aborted);

    void Write(const HistoryEntry& entry) override;

private:
    using Key = std::pair<std::string, std::string>;  // MAC, interface
    struct Target {
        size_t position = 0;
        uint32_t earlierAttempts = 0;
        std::string result;
    };
    void BeforeTelling(const DeviceInfo_tag& record);
    Target* Find(const Key& key);

    CHistoryStore& m_history;
    CCampaignJournal m_journal;
    int64_t m_id = 0;
    std::map<Key, Target> m_targets;
    std::set<size_t> m_awaiting;  // positions told in this run whose outcome is not in yet
    bool m_running = false;       // held by this process
    bool m_toldAny = false;       // in this run
};

// The journal's row of a record as the scan found it.
CampaignTarget CampaignTargetOfRecord(const DeviceInfo_tag& record);
