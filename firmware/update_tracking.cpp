#include "firmware/update_tracking.h"

#include <algorithm>

namespace {

bool SameRecord(const UpdateTarget_tag& a, const UpdateTarget_tag& b) {
    return a.ifIndex == b.ifIndex && a.mac == b.mac;
}

int64_t Since(int64_t fromMs, int64_t toMs) {
    return std::max<int64_t>(0, toMs - fromMs);
}

}  // namespace

CUpdateTracking::CUpdateTracking(Timeouts timeouts) : m_timeouts(timeouts) {}

size_t CUpdateTracking::Add(const UpdateTarget_tag& target, bool applicable, int64_t nowMs) {
    const auto same = std::find_if(m_targets.begin(), m_targets.end(),
                                   [&](const Entry& t) { return SameRecord(t.target, target); });
    const size_t index = static_cast<size_t>(same - m_targets.begin());
    if (same == m_targets.end()) {
        m_targets.emplace_back();
    } else if (same->group != kNoGroup) {
        std::erase(m_groups[same->group].targets, index);
    }
    Entry& entry = m_targets[index];
    entry = {target, {}, nowMs, kNoGroup};
    if (!applicable) {
        entry.outcome = {UpdateResult::NotApplicable, 0, 0, true};
        return index;
    }
    const auto [found, added] = m_groupOf.try_emplace({target.ifIndex, target.ip}, m_groups.size());
    if (added) {
        m_groups.emplace_back();
        // Fetches that began before the target was told now have someone to belong to.
        Group& group = m_groups.back();
        std::erase_if(m_unclaimed, [&](size_t fetch) {
            const FetchKey& key = m_fetches[fetch].key;
            const bool belongs = key.ifIndex == target.ifIndex && key.ip == target.ip;
            if (belongs) {
                group.fetches.push_back(fetch);
            }
            return belongs;
        });
    }
    entry.group = found->second;
    m_groups[entry.group].targets.push_back(index);
    Recompute(entry.group, nowMs);
    return index;
}

size_t CUpdateTracking::NewFetch(const FetchKey& key, int64_t nowMs) {
    const size_t index = m_fetches.size();
    m_fetches.push_back({key, FetchState::Running, 0, nowMs, nowMs, 0, false});
    m_fetchOf[key] = index;
    const auto group = m_groupOf.find({key.ifIndex, key.ip});
    if (group == m_groupOf.end()) {
        m_unclaimed.push_back(index);
    } else {
        m_groups[group->second].fetches.push_back(index);
    }
    return index;
}

void CUpdateTracking::Apply(const FetchEvent& event, int64_t nowMs, std::vector<size_t>& touched) {
    const FetchKey key{event.ifIndex, event.ip, event.port};
    const auto known = m_fetchOf.find(key);
    size_t index = known == m_fetchOf.end() ? NewFetch(key, nowMs) : known->second;
    {
        const Fetch& fetch = m_fetches[index];
        // Asking for the end again is a module whose reply was lost; anything else after the end
        // is the module beginning again from the same port.
        const bool repeatsEnd =
            (fetch.state == FetchState::Finished && event.kind == FetchEventKind::Piece &&
             event.percent >= 100) ||
            (fetch.state == FetchState::Failed && event.kind == FetchEventKind::PastEnd);
        if (fetch.state != FetchState::Running && !repeatsEnd) {
            if (fetch.consumed) {
                index = NewFetch(key, nowMs);
            } else {
                m_fetches[index].state = FetchState::Running;
                m_fetches[index].firstMs = nowMs;
            }
        }
    }
    Fetch& fetch = m_fetches[index];
    const bool wasRunning = fetch.state == FetchState::Running;
    switch (event.kind) {
        case FetchEventKind::Header:
            fetch.percent = 0;
            break;
        case FetchEventKind::Piece:
            fetch.percent = std::min<uint32_t>(event.percent, 100);
            if (event.percent >= 100) {
                fetch.state = FetchState::Finished;
            }
            break;
        case FetchEventKind::PastEnd:  // the percent of the last piece it really got stays
            fetch.state = FetchState::Failed;
            break;
    }
    if (wasRunning && fetch.state != FetchState::Running) {
        fetch.endMs = nowMs;
    }
    fetch.lastMs = nowMs;
    const auto group = m_groupOf.find({key.ifIndex, key.ip});
    if (group != m_groupOf.end()) {
        touched.push_back(group->second);
    }
}

void CUpdateTracking::OnFetchEvents(std::span<const FetchEvent> events, int64_t nowMs) {
    std::vector<size_t> touched;
    for (const FetchEvent& event : events) {
        Apply(event, nowMs, touched);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const size_t group : touched) {
        Recompute(group, nowMs);
    }
}

void CUpdateTracking::OnTime(int64_t nowMs) {
    for (size_t group = 0; group < m_groups.size(); ++group) {
        Recompute(group, nowMs);
    }
}

void CUpdateTracking::End(UpdateResult open, int64_t nowMs) {
    for (size_t group = 0; group < m_groups.size(); ++group) {
        Recompute(group, nowMs, &open);
    }
}

bool CUpdateTracking::Stalled(const Fetch& fetch, int64_t nowMs) const {
    return fetch.state == FetchState::Running && nowMs - fetch.lastMs >= m_timeouts.stallMs;
}

bool CUpdateTracking::Running(const Fetch& fetch, int64_t nowMs) const {
    return fetch.state == FetchState::Running && !Stalled(fetch, nowMs);
}

// The fetches that can stand for the open targets, best first: finished, running, stalled,
// failed, each in the order they began. Fetches that went quiet before any of them was told
// belong to an earlier update.
std::vector<size_t> CUpdateTracking::CandidateFetches(const Group& group,
                                                      const std::vector<size_t>& open,
                                                      int64_t nowMs) const {
    int64_t firstTold = INT64_MAX;
    for (const size_t target : open) {
        firstTold = std::min(firstTold, m_targets[target].toldMs);
    }
    std::vector<size_t> candidates;
    for (const size_t fetch : group.fetches) {
        if (!m_fetches[fetch].consumed && m_fetches[fetch].lastMs >= firstTold) {
            candidates.push_back(fetch);
        }
    }
    const auto rank = [&](size_t index) {
        const Fetch& fetch = m_fetches[index];
        switch (fetch.state) {
            case FetchState::Finished:
                return 0;
            case FetchState::Running:
                return Stalled(fetch, nowMs) ? 2 : 1;
            case FetchState::Failed:
                break;
        }
        return 3;
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) {
        return std::pair(rank(a), m_fetches[a].firstMs) < std::pair(rank(b), m_fetches[b].firstMs);
    });
    return candidates;
}

// A finished fetch still shows as updating here: only the whole address settles it.
TargetOutcome CUpdateTracking::Describe(const Entry& target, const Fetch* fetch,
                                        int64_t nowMs) const {
    const int64_t told = target.toldMs;
    if (fetch == nullptr) {
        if (nowMs - told >= m_timeouts.neverAskedMs) {
            return {UpdateResult::Timeout, 0, m_timeouts.neverAskedMs, false};
        }
        return {UpdateResult::Updating, 0, Since(told, nowMs), false};
    }
    switch (fetch->state) {
        case FetchState::Running:
            if (Stalled(*fetch, nowMs)) {
                return {UpdateResult::Timeout, fetch->percent,
                        Since(told, fetch->lastMs + m_timeouts.stallMs), false};
            }
            break;
        case FetchState::Finished:
            break;
        case FetchState::Failed:
            return {UpdateResult::Failed, fetch->percent, Since(told, fetch->endMs), false};
    }
    return {UpdateResult::Updating, fetch->percent, Since(told, nowMs), false};
}

void CUpdateTracking::Recompute(size_t groupIndex, int64_t nowMs, const UpdateResult* endWith) {
    const Group& group = m_groups[groupIndex];
    std::vector<size_t> open;
    for (const size_t target : group.targets) {
        if (!m_targets[target].outcome.final) {
            open.push_back(target);
        }
    }
    if (open.empty()) {
        return;
    }
    const std::vector<size_t> candidates = CandidateFetches(group, open, nowMs);
    const auto fetchFor = [&](size_t k) {
        return k < candidates.size() ? &m_fetches[candidates[k]] : nullptr;
    };
    bool ended = std::none_of(candidates.begin(), candidates.end(),
                              [&](size_t fetch) { return Running(m_fetches[fetch], nowMs); });
    for (size_t k = 0; k < open.size(); ++k) {
        Entry& target = m_targets[open[k]];
        const Fetch* fetch = fetchFor(k);
        target.outcome = Describe(target, fetch, nowMs);
        const bool finished = fetch != nullptr && fetch->state == FetchState::Finished;
        ended = ended && (finished || target.outcome.result != UpdateResult::Updating);
    }
    if (!ended && endWith == nullptr) {
        return;
    }
    for (size_t k = 0; k < open.size(); ++k) {
        Entry& target = m_targets[open[k]];
        Fetch* fetch = fetchFor(k);
        if (fetch != nullptr && fetch->state == FetchState::Finished) {
            target.outcome = {UpdateResult::Updated, 100, Since(target.toldMs, fetch->endMs), true};
            fetch->consumed = true;
        } else if (endWith != nullptr) {
            if (target.outcome.result == UpdateResult::Updating) {
                target.outcome.result = *endWith;
            }
            target.outcome.final = true;
        }
    }
}

size_t CUpdateTracking::UpdatingCount() const {
    return static_cast<size_t>(
        std::count_if(m_targets.begin(), m_targets.end(),
                      [](const Entry& t) { return t.outcome.result == UpdateResult::Updating; }));
}

size_t CUpdateTracking::ActiveCount(int64_t nowMs) const {
    const auto running = std::count_if(m_unclaimed.begin(), m_unclaimed.end(), [&](size_t fetch) {
        return Running(m_fetches[fetch], nowMs);
    });
    return UpdatingCount() + static_cast<size_t>(running);
}

std::vector<UnclaimedFetch> CUpdateTracking::Unclaimed(int64_t nowMs) const {
    std::vector<UnclaimedFetch> unclaimed;
    for (const size_t index : m_unclaimed) {
        const Fetch& fetch = m_fetches[index];
        UnclaimedFetch shown{fetch.key, fetch.percent, UpdateResult::Updating};
        switch (fetch.state) {
            case FetchState::Finished:
                shown.result = UpdateResult::Updated;
                break;
            case FetchState::Failed:
                shown.result = UpdateResult::Failed;
                break;
            case FetchState::Running:
                shown.result =
                    Stalled(fetch, nowMs) ? UpdateResult::Timeout : UpdateResult::Updating;
                break;
        }
        unclaimed.push_back(shown);
    }
    return unclaimed;
}

std::vector<FetchKey> CUpdateTracking::UnclaimedFinishers() const {
    std::vector<FetchKey> finishers;
    for (const size_t fetch : m_unclaimed) {
        if (m_fetches[fetch].state == FetchState::Finished) {
            finishers.push_back(m_fetches[fetch].key);
        }
    }
    return finishers;
}
