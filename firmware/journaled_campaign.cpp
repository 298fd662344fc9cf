#include "firmware/journaled_campaign.h"

#include "firmware/update_job.h"
#include "firmware/update_target.h"
#include "firmware/who_is_told.h"
#include "history/history_store.h"
#include "protocol/codec/device_info.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/set_network_entry.h"

CampaignTarget CampaignTargetOfRecord(const DeviceInfo_tag& record) {
    CampaignTarget target;
    target.interface = TargetOfRecord(record).interfaceName;
    target.mac = FormatMac(record.mac);
    target.address = FormatIp(record.ip);
    target.model = ModelForHistory(record);
    target.version = FormatVersion(record.version);
    return target;
}

CJournaledCampaign::CJournaledCampaign(CHistoryStore& history)
    : m_history(history), m_journal(history) {}

int64_t CJournaledCampaign::Begin(const CampaignStart& start,
                                  const std::vector<DeviceInfo_tag>& records) {
    std::vector<CampaignTarget> targets;
    m_targets.clear();
    for (const DeviceInfo_tag& record : records) {
        targets.push_back(CampaignTargetOfRecord(record));
        m_targets[{targets.back().mac, targets.back().interface}] = {
            targets.size() - 1, 0, std::string(kCampaignTargetPending)};
    }
    m_id = m_journal.Begin(start, targets);
    m_running = m_id > 0;
    m_toldAny = false;
    m_awaiting.clear();
    return m_id;
}

bool CJournaledCampaign::TakeUp(int64_t id, const std::vector<CampaignTarget>& targets,
                                QString& reason) {
    if (!m_journal.TakeUp(id, reason)) {
        return false;
    }
    m_id = id;
    m_running = true;
    m_toldAny = false;
    m_awaiting.clear();
    m_targets.clear();
    for (size_t position = 0; position < targets.size(); ++position) {
        const CampaignTarget& target = targets[position];
        m_targets[{target.mac, target.interface}] = {position, target.attempts, target.result};
    }
    return true;
}

void CJournaledCampaign::Attach(CUpdateJob& job) {
    job.SetHistory(this);
    job.OnBeforeTelling([this](const DeviceInfo_tag& record) { BeforeTelling(record); });
}

uint32_t CJournaledCampaign::EarlierAttempts(const UpdateTarget_tag& target) const {
    const auto found = m_targets.find({FormatMac(target.mac), target.interfaceName});
    return found != m_targets.end() ? found->second.earlierAttempts : 0;
}

CJournaledCampaign::Target* CJournaledCampaign::Find(const Key& key) {
    const auto found = m_targets.find(key);
    return found != m_targets.end() ? &found->second : nullptr;
}

void CJournaledCampaign::BeforeTelling(const DeviceInfo_tag& record) {
    Target* target = Find({FormatMac(record.mac), TargetOfRecord(record).interfaceName});
    if (target == nullptr) {
        return;
    }
    QString reason;
    if (!m_running && m_id > 0) {  // told again after it stopped (a retry): running once more
        m_running = m_journal.TakeUp(m_id, reason);
    }
    target->result = kCampaignTargetTold;
    m_awaiting.insert(target->position);
    m_toldAny = true;
    m_journal.Told(m_id, target->position);
}

void CJournaledCampaign::Write(const HistoryEntry& entry) {
    HistoryEntry stamped = entry;
    stamped.campaign = m_id;
    m_history.Write(stamped);
    Target* target = Find({entry.mac, entry.interface});
    if (target == nullptr) {
        return;
    }
    target->result = entry.result;
    m_journal.Ended(m_id, target->position, entry.result);
    // Outcomes of modules never told (left alone, skipped) may come after the last told one's.
    m_awaiting.erase(target->position);
    if (m_toldAny && m_awaiting.empty()) {
        End(false);
    }
}

CampaignState CJournaledCampaign::End(bool aborted) {
    bool settled = true;
    for (const auto& [key, target] : m_targets) {
        settled = settled && CampaignTargetSettled(target.result);
    }
    const CampaignState state = aborted   ? CampaignState::Aborted
                                : settled ? CampaignState::Done
                                          : CampaignState::Paused;
    m_journal.SetState(m_id, state);
    m_running = false;
    return state;
}
