#include "tools/cli/update_targets.h"

#include <algorithm>

#include "protocol/codec/device_info_text.h"

CUpdateTargets::CUpdateTargets(std::vector<DeviceInfo_tag> targets)
    : m_targets(std::move(targets)), m_finished(m_targets.size(), false) {}

void CUpdateTargets::OnProgress(uint32_t ip, uint16_t port, uint32_t percent) {
    if (percent < 100) {
        return;
    }
    bool named = false;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (m_targets[i].ip == ip) {
            named = true;
            if (!m_finished[i]) {
                m_finished[i] = true;
                ++m_finishedCount;
            }
        }
    }
    if (!named) {
        m_unnamedFinishers.insert({ip, port});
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
    const auto found = std::find_if(m_targets.begin(), m_targets.end(),
                                    [ip](const DeviceInfo_tag& target) { return target.ip == ip; });
    return found == m_targets.end() ? nullptr : &*found;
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
