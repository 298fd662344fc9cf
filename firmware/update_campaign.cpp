#include "firmware/update_campaign.h"

#include "firmware/who_is_told.h"

#include <algorithm>
#include <deque>
#include <map>

#include "firmware/update_target.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/set_network_entry.h"

namespace {

// The attempt took: the module fetched whole and, when asked, came back at the image's version.
bool Succeeded(UpdateResult result) {
    return result == UpdateResult::Updated || result == UpdateResult::Fetched;
}

}  // namespace

void CUpdateCampaign::Begin(const std::vector<DeviceInfo_tag>& records,
                            const std::vector<bool>& waitedFor,
                            std::optional<std::array<uint8_t, 3>> imageVersion,
                            const CampaignRules& rules, CUpdateTracking& tracking, int64_t nowMs,
                            const Tellers& tell) {
    *this = CUpdateCampaign();
    bool leftOutByVersion = false;
    for (size_t i = 0; i < records.size(); ++i) {
        m_entries.push_back({records[i]});
        const auto alone = WhyNotTold(records[i], waitedFor[i], imageVersion, rules.versions);
        if (alone) {
            leftOutByVersion = leftOutByVersion || *alone != UpdateResult::NotApplicable;
            Enter(i, tracking, *alone, nowMs);
            continue;
        }
        m_entries[i].wave = m_waveEntries.size();
        m_waveEntries.push_back(i);
    }
    m_waves.emplace(m_waveEntries.size(), rules.waves);
    if (rules.canary > 0) {
        PutCanaryFirst(rules.canary);
        m_holdMs = rules.holdMs;
        m_waves->Hold(m_canary);
    }
    // update-all reaches every module of the image's model, listed or not, so it goes out only
    // when none of them is to be left alone; as before, it goes out even when nobody is listed.
    const bool byOne = !rules.AllAtOnce() || leftOutByVersion;
    TellWave(tracking, nowMs, tell, byOne);
    if (!byOne) {
        tell.all();
    }
}

// Spread, so that one bad link or one interface's odd modules show in the canary.
void CUpdateCampaign::PutCanaryFirst(size_t count) {
    std::map<std::string, std::deque<size_t>> byInterface;
    std::vector<std::string> order;  // interfaces as they first appear
    for (const size_t entry : m_waveEntries) {
        const std::string name = TargetOfRecord(m_entries[entry].record).interfaceName;
        if (byInterface.count(name) == 0) {
            order.push_back(name);
        }
        byInterface[name].push_back(entry);
    }
    std::vector<size_t> canary;
    while (canary.size() < std::min(count, m_waveEntries.size())) {
        for (const std::string& name : order) {
            if (!byInterface[name].empty() && canary.size() < count) {
                canary.push_back(byInterface[name].front());
                byInterface[name].pop_front();
            }
        }
    }
    std::vector<size_t> line = canary;
    for (const size_t entry : m_waveEntries) {
        if (std::find(canary.begin(), canary.end(), entry) == canary.end()) {
            line.push_back(entry);
        }
    }
    m_waveEntries = line;
    for (size_t wave = 0; wave < m_waveEntries.size(); ++wave) {
        m_entries[m_waveEntries[wave]].wave = wave;
    }
    m_canary = canary.size();
}

void CUpdateCampaign::WatchCanary(CUpdateTracking& tracking, int64_t nowMs) {
    if (!m_waves->Holding()) {
        return;
    }
    bool allUpdated = true;
    for (size_t wave = 0; wave < m_canary; ++wave) {
        const Entry& entry = m_entries[m_waveEntries[wave]];
        const TargetOutcome& outcome = tracking.Outcome(entry.target);
        // A timeout is not final (the module may still ask), but the canary has shown enough.
        const bool going =
            outcome.result == UpdateResult::Updating || outcome.result == UpdateResult::Confirming;
        if (!going && !Succeeded(outcome.result)) {
            m_canaryFailed = true;
            Stop(tracking, nowMs);
            return;
        }
        allUpdated = allUpdated && Succeeded(outcome.result) && outcome.final;
    }
    if (!allUpdated) {
        return;
    }
    if (!m_canaryUpdatedAt) {
        m_canaryUpdatedAt = nowMs;
    }
    if (nowMs - *m_canaryUpdatedAt >= m_holdMs) {
        m_waves->Release();
    }
}

void CUpdateCampaign::AddTold(const DeviceInfo_tag& record, CUpdateTracking& tracking,
                              int64_t nowMs) {
    const auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.record.socket == record.socket && entry.record.mac == record.mac;
    });
    const size_t entry = static_cast<size_t>(same - m_entries.begin());
    if (same == m_entries.end()) {
        m_entries.push_back({record});
    }
    ++m_entries[entry].attempts;
    Enter(entry, tracking, UpdateResult::Updating, nowMs);
}

std::vector<DeviceInfo_tag> CUpdateCampaign::FailedRecords(const CUpdateTracking& tracking) const {
    std::vector<DeviceInfo_tag> failed;
    for (const Entry& entry : m_entries) {
        if (entry.target == kNotEntered) {
            continue;
        }
        const UpdateResult result = tracking.Outcome(entry.target).result;
        if (result == UpdateResult::Failed || result == UpdateResult::Timeout ||
            result == UpdateResult::Interrupted || result == UpdateResult::Unconfirmed) {
            failed.push_back(entry.record);
        }
    }
    return failed;
}

size_t CUpdateCampaign::Enter(size_t entry, CUpdateTracking& tracking, UpdateResult result,
                              int64_t nowMs) {
    const UpdateTarget_tag target = TargetOfRecord(m_entries[entry].record);
    const size_t index = result == UpdateResult::Updating
                             ? tracking.Add(target, true, nowMs)
                             : tracking.AddNotTold(target, result, nowMs);
    if (m_entryOfTarget.size() <= index) {
        m_entryOfTarget.resize(index + 1, kNotEntered);
    }
    m_entryOfTarget[index] = entry;
    m_entries[entry].target = index;
    m_entries[entry].written.reset();
    return index;
}

void CUpdateCampaign::TellWave(CUpdateTracking& tracking, int64_t nowMs, const Tellers& tell,
                               bool byOne) {
    if (!m_waves) {
        return;
    }
    const std::vector<size_t> told = m_waves->TakeToTell();
    for (const size_t wave : told) {
        const size_t entry = m_waveEntries[wave];
        ++m_entries[entry].attempts;
        if (tell.intent) {
            tell.intent(m_entries[entry].record);
        }
        Enter(entry, tracking, UpdateResult::Updating, nowMs);  // told again: starts over
        if (byOne) {
            tell.one(m_entries[entry].record);
        }
    }
}

void CUpdateCampaign::Advance(CUpdateTracking& tracking, int64_t nowMs, const Tellers& tell) {
    if (!m_waves) {
        return;
    }
    for (size_t wave = 0; wave < m_waveEntries.size(); ++wave) {
        const Entry& entry = m_entries[m_waveEntries[wave]];
        const CWaveSchedule::State state = m_waves->StateOf(wave);
        if (state != CWaveSchedule::State::Fetching && state != CWaveSchedule::State::Confirming) {
            continue;
        }
        if (!tracking.HoldsAPlace(entry.target)) {
            m_waves->OnFetched(wave);
        }
        // A timeout ends the attempt too, though a later request of its own may yet bring it back.
        const TargetOutcome& outcome = tracking.Outcome(entry.target);
        const bool ended = outcome.final || (outcome.result != UpdateResult::Updating &&
                                             outcome.result != UpdateResult::Confirming);
        if (ended) {
            m_waves->OnEnded(wave, Succeeded(outcome.result));
        }
    }
    if (m_waves->Stopped()) {
        Stop(tracking, nowMs);
        return;
    }
    WatchCanary(tracking, nowMs);
    if (m_waves->Stopped()) {
        return;
    }
    TellWave(tracking, nowMs, tell, true);
}

void CUpdateCampaign::Stop(CUpdateTracking& tracking, int64_t nowMs) {
    if (!m_waves) {
        return;
    }
    m_waves->Stop();
    for (size_t wave = 0; wave < m_waveEntries.size(); ++wave) {
        const size_t entry = m_waveEntries[wave];
        if (m_waves->StateOf(wave) == CWaveSchedule::State::Skipped &&
            m_entries[entry].target == kNotEntered) {
            Enter(entry, tracking, UpdateResult::Skipped, nowMs);
        }
    }
}

uint32_t CUpdateCampaign::Attempts(size_t target) const {
    return target < m_entryOfTarget.size() && m_entryOfTarget[target] != kNotEntered
               ? m_entries[m_entryOfTarget[target]].attempts
               : 0;
}

std::array<uint8_t, 3> CUpdateCampaign::ReportedVersion(size_t target) const {
    return target < m_entryOfTarget.size() && m_entryOfTarget[target] != kNotEntered
               ? m_entries[m_entryOfTarget[target]].record.version
               : std::array<uint8_t, 3>{};
}

void CUpdateCampaign::WriteKnownOutcomes(const CUpdateTracking& tracking, IHistoryWriter& history,
                                         const std::string& imageVersion,
                                         const std::string& imageSha256) {
    for (Entry& entry : m_entries) {
        if (entry.target == kNotEntered) {
            continue;
        }
        // A timeout is shown long before the service stops, and a late fetch may still end it.
        const UpdateResult result = tracking.Outcome(entry.target).result;
        if (result == UpdateResult::Updating || result == UpdateResult::Confirming ||
            entry.written == result) {
            continue;
        }
        entry.written = result;
        const UpdateTarget_tag& target = tracking.Target(entry.target);
        HistoryEntry line;
        line.interface = target.interfaceName;
        line.mac = FormatMac(target.mac);
        line.address = FormatIp(target.ip);
        line.model = ModelForHistory(entry.record);
        line.action = "update";
        line.before = FormatVersion(entry.record.version);
        const TargetOutcome& outcome = tracking.Outcome(entry.target);
        line.after = outcome.versionAfter ? FormatVersion(*outcome.versionAfter) : imageVersion;
        line.result = UpdateResultName(result);
        line.imageSha256 = imageSha256;
        history.Write(line);
    }
}
