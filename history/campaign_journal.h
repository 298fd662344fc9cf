#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "history/campaign_owner.h"
#include "history/campaign_record.h"

class CHistoryStore;

// The journal of update campaigns, in the history database: each campaign with its image, its
// options and its targets, written before it acts (a target's intent before it is told, its
// outcome after), so that a later process can see how far it got and resume it. Every change is
// a transaction of its own. A journal that cannot be written says so once, through the store,
// and the campaign goes on unjournaled (its id is 0).
class CCampaignJournal {
public:
    explicit CCampaignJournal(CHistoryStore& store);

    // A new campaign, running and held by this process, with its targets in order; its id, or 0.
    int64_t Begin(const CampaignStart& start, const std::vector<CampaignTarget>& targets);
    // Takes up a campaign again (a resume): running, held by this process. False, with the
    // reason, when a live process runs it or it cannot be written.
    bool TakeUp(int64_t id, QString& reason);
    // Just before the target at `position` is told: one attempt more, and "told".
    void Told(int64_t id, size_t position);
    // The target's outcome, once it is final.
    void Ended(int64_t id, size_t position, const std::string& result);
    // The campaign stops running (paused, aborted or done) and this process lets it go.
    void SetState(int64_t id, CampaignState state);

    // Every campaign, newest first. False, with the reason, when the history cannot be read.
    bool List(std::vector<CampaignSummary>& out, QString& reason);
    // One campaign and its targets in order; false with the reason, also for an unknown id.
    bool Load(int64_t id, CampaignSummary& summary, std::vector<CampaignTarget>& targets,
              QString& reason);

private:
    bool ReadSummaries(const QString& connection, int64_t onlyId, std::vector<CampaignSummary>& out,
                       QString& reason);

    CHistoryStore& m_store;
    CCampaignOwner m_owner;
};
