#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/codec/device_info.h"

// The devices an update was sent to, and which of them have asked past the end of the firmware.
// A request names its device only by the address it comes from: a requester whose address is a
// target's address finishes that target; one whose address matches no target (a module that
// fetches from another address than the one it reports) counts as one finished target, not named,
// but only for a target that was never heard from: one seen fetching has to finish by itself.
class CUpdateTargets {
public:
    explicit CUpdateTargets(std::vector<DeviceInfo_tag> targets);

    void OnProgress(uint32_t ip, uint16_t port, uint32_t percent);
    bool AllFinished() const;
    size_t Count() const { return m_targets.size(); }
    // "MAC (a.b.c.d)" of every target not known to have finished.
    std::vector<std::string> Unfinished() const;
    size_t UnnamedFinishers() const { return m_unnamedFinishers.size(); }
    // The target whose reported address is ip; null when none.
    const DeviceInfo_tag* TargetAt(uint32_t ip) const;

private:
    enum class Progress : uint8_t { kUnheard, kFetching, kFinished };

    std::vector<DeviceInfo_tag> m_targets;
    std::unordered_multimap<uint32_t, size_t> m_byIp;  // reported address -> target
    std::vector<Progress> m_progress;
    size_t m_finishedCount = 0;
    size_t m_fetchingCount = 0;
    std::set<std::pair<uint32_t, uint16_t>> m_unnamedFinishers;
};

// One record per MAC: a module seen on two interfaces is one target.
std::vector<DeviceInfo_tag> OnePerMac(const std::vector<DeviceInfo_tag>& records);
