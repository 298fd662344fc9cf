#include "firmware/requester_filter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Addresses come in network byte order, first octet first in memory.
uint32_t HostOrder(uint32_t networkOrder) {
    uint8_t octets[4];
    std::memcpy(octets, &networkOrder, sizeof octets);
    return (uint32_t{octets[0]} << 24) | (uint32_t{octets[1]} << 16) | (uint32_t{octets[2]} << 8) |
           octets[3];
}

uint32_t MaskOf(uint32_t prefixLength) {
    return prefixLength == 0 ? 0 : ~uint32_t{0} << (32 - std::min<uint32_t>(prefixLength, 32));
}

}  // namespace

CRequesterFilter::CRequesterFilter(const CRequesterFilter& other) {
    *this = other;
}

CRequesterFilter& CRequesterFilter::operator=(const CRequesterFilter& other) {
    if (this == &other) {
        return *this;
    }
    std::shared_lock theirs(other.m_lock);
    std::unique_lock ours(m_lock);
    m_open.store(other.m_open.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_limited = other.m_limited;
    m_targets = other.m_targets;
    m_targetAddresses = other.m_targetAddresses;
    m_networks = other.m_networks;
    return *this;
}

void CRequesterFilter::Limit() {
    std::unique_lock lock(m_lock);
    m_limited = true;
}

void CRequesterFilter::AllowTarget(uint32_t ifIndex, uint32_t ip) {
    std::unique_lock lock(m_lock);
    m_limited = true;
    m_targets.insert({ifIndex, ip});
    m_targetAddresses.insert(ip);
}

void CRequesterFilter::AllowNetwork(uint32_t network, uint32_t prefixLength) {
    std::unique_lock lock(m_lock);
    m_limited = true;
    const uint32_t mask = MaskOf(prefixLength);
    m_networks.emplace_back(HostOrder(network) & mask, mask);
}

bool CRequesterFilter::AnswersEveryone() const {
    std::shared_lock lock(m_lock);
    return m_open.load(std::memory_order_relaxed) || !m_limited;
}

bool CRequesterFilter::Allows(uint32_t ifIndex, uint32_t ip) const {
    if (m_open.load(std::memory_order_relaxed)) {
        return true;
    }
    std::shared_lock lock(m_lock);
    if (!m_limited) {
        return true;
    }
    if (ifIndex == 0 ? m_targetAddresses.count(ip) != 0 : m_targets.count({ifIndex, ip}) != 0) {
        return true;
    }
    const uint32_t host = HostOrder(ip);
    for (const auto& [network, mask] : m_networks) {
        if ((host & mask) == network) {
            return true;
        }
    }
    return false;
}
