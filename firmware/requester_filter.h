#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// Whom the firmware service answers. An update answers only its targets: requests that arrive on
// an interface where a target was told, from an address a target reported. `serve` answers
// everyone, or the networks it is given. Built before the service starts and only read while it
// runs, so the service's threads may all ask it.
class CRequesterFilter {
public:
    // Everyone: the service as it was.
    CRequesterFilter() = default;

    // From now on only what is allowed is answered; nothing yet.
    void Limit() { m_limited = true; }
    void AllowTarget(uint32_t ifIndex, uint32_t ip);             // ip in network byte order
    void AllowNetwork(uint32_t network, uint32_t prefixLength);  // network in network byte order

    bool AnswersEveryone() const { return !m_limited; }
    // ifIndex 0 (the arrival interface unknown) matches a target on any interface.
    bool Allows(uint32_t ifIndex, uint32_t ip) const;

private:
    bool m_limited = false;
    std::set<std::pair<uint32_t, uint32_t>> m_targets;  // interface, address
    std::set<uint32_t> m_targetAddresses;
    std::vector<std::pair<uint32_t, uint32_t>> m_networks;  // address, mask; host byte order
};
