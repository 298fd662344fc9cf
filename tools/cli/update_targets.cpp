#include "tools/cli/update_targets.h"

#include "protocol/codec/device_info_text.h"

CUpdateTargets::CUpdateTargets(std::vector<DeviceInfo_tag> targets)
    : m_targets(std::move(targets)), m_progress(m_targets.size(), Progress::kUnheard) {
    for (size_t i = 0; i < m_targets.size(); ++i) {
        m_byIp.emplace(m_targets[i].ip, i);
    }
}

void CUpdateTargets::OnProgress(uint32_t ip, uint16_t port, uint32_t percent) {
    const bool finishes = percent >= 100;
    const auto [first, last] = m_byIp.equal_range(ip);
    if (first == last && finishes) {
        m_unnamedFinishers.insert({ip, port});
    }
    for (auto it = first; it != last; ++it) {
        Progress& progress = m_progress[it->second];
        if (finishes && progress != Progress::kFinished) {
            m_fetchingCount -= progress == Progress::kFetching ? 1 : 0;
            progress = Progress::kFinished;
            ++m_finishedCount;
        } else if (!finishes && progress == Progress::kUnheard) {
            progress = Progress::kFetching;
            ++m_fetchingCount;
        }
    }
}

// Unnamed finishers stand only for targets never heard from.
bool CUpdateTargets::AllFinished() const {
    return m_fetchingCount == 0 && m_finishedCount + m_unnamedFinishers.size() >= m_targets.size();
}

std::vector<std::string> CUpdateTargets::Unfinished() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (m_progress[i] != Progress::kFinished) {
            names.push_back(FormatMac(m_targets[i].mac) + " (" + FormatIp(m_targets[i].ip) + ")");
        }
    }
    return names;
}

const DeviceInfo_tag* CUpdateTargets::TargetAt(uint32_t ip) const {
    const auto found = m_byIp.find(ip);
    return found == m_byIp.end() ? nullptr : &m_targets[found->second];
}

std::vector<DeviceInfo_tag> OnePerMac(const std::vector<DeviceInfo_tag>& records) {
    std::vector<DeviceInfo_tag> unique;
    std::set<std::array<uint8_t, 6>> seen;
    for (const DeviceInfo_tag& record : records) {
        if (seen.insert(record.mac).second) {
            unique.push_back(record);
        }
    }
    return unique;
}
