#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <shared_mutex>
#include <utility>
#include <vector>

// Whom the firmware service answers. An update answers only its targets: requests that arrive on
// an interface where a target was told, from an address a target reported. `serve` answers
// everyone, or the networks it is given. It may change while the service runs (a module told
// later, the window's serve-unlisted box): the service's threads read it under a shared lock.
class CRequesterFilter {
public:
    // Everyone: the service as it was.
    CRequesterFilter() = default;
    CRequesterFilter(const CRequesterFilter& other);
    CRequesterFilter& operator=(const CRequesterFilter& other);

    // From now on only what is allowed is answered; nothing yet.
    void Limit();
    void AllowTarget(uint32_t ifIndex, uint32_t ip);             // ip in network byte order
    void AllowNetwork(uint32_t network, uint32_t prefixLength);  // network in network byte order
    // Answers everyone whatever was allowed, until switched off again.
    void OpenToEveryone(bool open) { m_open.store(open, std::memory_order_relaxed); }

    bool AnswersEveryone() const;
    // ifIndex 0 (the arrival interface unknown) matches a target on any interface.
    bool Allows(uint32_t ifIndex, uint32_t ip) const;

private:
    mutable std::shared_mutex m_lock;
    std::atomic<bool> m_open{false};
    bool m_limited = false;
    std::set<std::pair<uint32_t, uint32_t>> m_targets;  // interface, address
    std::set<uint32_t> m_targetAddresses;
    std::vector<std::pair<uint32_t, uint32_t>> m_networks;  // address, mask; host byte order
};
