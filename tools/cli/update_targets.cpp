#include "tools/cli/update_targets.h"

#include "protocol/codec/device_info_text.h"

CUpdateTargets::CUpdateTargets(std::vector<DeviceInfo_tag> targets)
    : m_targets(std::move(targets)), m_finished(m_targets.size(), false) {
    for (size_t i = 0; i < m_targets.size(); ++i) {
        m_byIp.emplace(m_targets[i].ip, i);
    }
}

void CUpdateTargets::OnProgress(uint32_t ip, uint16_t port, uint32_t percent) {
    if (percent < 100) {
        return;
    }
    const auto [first, last] = m_byIp.equal_range(ip);
    if (first == last) {
        m_unnamedFinishers.insert({ip, port});
    }
    for (auto it = first; it != last; ++it) {
        if (!m_finished[it->second]) {
            m_finished[it->second] = true;
            ++m_finishedCount;
        }
    }
}

bool CUpdateTargets::AllFinished() const {
    return m_finishedCount + m_unnamedFinishers.size() >= m_targets.size();
}

std::vector<std::string> CUpdateTargets::Unfinished() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (!m_finished[i]) {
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
