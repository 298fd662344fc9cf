#include "firmware/update_tracking.h"

#include <algorithm>
#include <utility>

namespace {

bool SameRecord(const UpdateTarget_tag& a, const UpdateTarget_tag& b) {
    return a.ifIndex == b.ifIndex && a.mac == b.mac;
}

int64_t Since(int64_t fromMs, int64_t toMs) {
    return std::max<int64_t>(0, toMs - fromMs);
}

TargetOutcome Shown(UpdateResult result, uint32_t percent, int64_t elapsedMs, bool final) {
    TargetOutcome outcome;
    outcome.result = result;
    outcome.percent = percent;
    outcome.elapsedMs = elapsedMs;
    outcome.final = final;
    return outcome;
}

bool AsksForTheEnd(const FetchEvent& event) {
    return event.kind == FetchEventKind::Piece && event.percent >= 100;
}

}  // namespace

CUpdateTracking::CUpdateTracking(Timeouts timeouts) : m_timeouts(timeouts) {}

const char* UpdateResultName(UpdateResult result) {
    switch (result) {
        case UpdateResult::Updating:
            break;
        case UpdateResult::Updated:
            return "updated";
        case UpdateResult::Failed:
            return "failed";
        case UpdateResult::Timeout:
            return "timeout";
        case UpdateResult::NotApplicable:
            return "not-applicable";
        case UpdateResult::Interrupted:
            return "interrupted";
        case UpdateResult::Current:
            return "current";
        case UpdateResult::Newer:
            return "newer";
        case UpdateResult::Skipped:
            return "skipped";
        case UpdateResult::Confirming:
            return "confirming";
        case UpdateResult::Unconfirmed:
            return "unconfirmed";
        case UpdateResult::Fetched:
            return "fetched";
    }
    return "updating";
}

size_t CUpdateTracking::AddNotTold(const UpdateTarget_tag& target, UpdateResult result,
                                   int64_t nowMs) {
    const size_t index = Add(target, false, nowMs);
    m_targets[index].outcome.result = result;
    return index;
}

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
        entry.outcome = Shown(UpdateResult::NotApplicable, 0, 0, true);
        return index;
    }
    const auto [found, added] = m_groupOf.try_emplace({target.ifIndex, target.ip}, m_groups.size());
    if (added) {
        m_groups.emplace_back();
        ClaimEarlierFetches(target, m_groups.back());
    }
    entry.group = found->second;
    m_groups[entry.group].targets.push_back(index);
    Recompute(entry.group, nowMs);
    return index;
}

// Fetches that began before the target was told now have someone to belong to.
void CUpdateTracking::ClaimEarlierFetches(const UpdateTarget_tag& target, Group& group) {
    std::erase_if(m_unclaimed, [&](size_t fetch) {
        const FetchKey& key = m_fetches[fetch].key;
        const bool belongs = key.ifIndex == target.ifIndex && key.ip == target.ip;
        if (belongs) {
            group.fetches.push_back(fetch);
        }
        return belongs;
    });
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

// The fetch an event belongs to. A fetch is known by what the module does, not by its port,
// which the system hands out again: a header request on the port of a fetch that is ending or
// done, while a module told at that address has no fetch yet, is that module's own fetch on a
// port the finished one closed; the finished one can repeat nothing more and is done. Otherwise,
// while a fetch goes on (its dally time included) every request from its port is part of it.
// After a fetch is over, asking for the end again is a module whose late repeat came after the
// dally time (or, past the end, one that fails again); anything else is the module beginning
// again from the same port.
size_t CUpdateTracking::FetchOfEvent(const FetchKey& key, const FetchEvent& event, int64_t nowMs) {
    const auto known = m_fetchOf.find(key);
    if (known == m_fetchOf.end()) {
        return NewFetch(key, nowMs);
    }
    Fetch& fetch = m_fetches[known->second];
    const bool finished = fetch.state == FetchState::Ending || fetch.state == FetchState::Done;
    if (finished && event.kind == FetchEventKind::Header &&
        AwaitsAFetch({key.ifIndex, key.ip}, nowMs)) {
        if (fetch.state == FetchState::Ending) {
            fetch.state = FetchState::Done;
            m_done.push_back(fetch.key);
        }
        return NewFetch(key, nowMs);
    }
    const bool over = fetch.state == FetchState::Done || fetch.state == FetchState::Failed;
    const bool repeatsTheEnd =
        (fetch.state == FetchState::Done && AsksForTheEnd(event)) ||
        (fetch.state == FetchState::Failed && event.kind == FetchEventKind::PastEnd);
    if (!over || repeatsTheEnd) {
        return known->second;
    }
    if (fetch.consumed) {
        return NewFetch(key, nowMs);
    }
    fetch.state = FetchState::Running;
    fetch.firstMs = nowMs;
    return known->second;
}

// An open target of the address has no fetch to stand for it.
bool CUpdateTracking::AwaitsAFetch(const GroupKey& address, int64_t nowMs) const {
    const auto group = m_groupOf.find(address);
    if (group == m_groupOf.end()) {
        return false;
    }
    const std::vector<size_t> open = OpenTargets(m_groups[group->second]);
    return open.size() > CandidateFetches(m_groups[group->second], open, nowMs).size();
}

// What one answered request does to its fetch.
void CUpdateTracking::Advance(Fetch& fetch, const FetchEvent& event, int64_t nowMs) {
    fetch.lastMs = nowMs;
    switch (event.kind) {
        case FetchEventKind::Header:
            fetch.percent = 0;
            fetch.state = FetchState::Running;
            break;
        case FetchEventKind::Piece:
            fetch.percent = std::min<uint32_t>(event.percent, 100);
            if (!AsksForTheEnd(event)) {
                fetch.state = FetchState::Running;
            } else if (fetch.state == FetchState::Running) {
                fetch.state = FetchState::Ending;
                fetch.endMs = nowMs;
            }
            break;
        case FetchEventKind::PastEnd:  // the percent of the last piece it really got stays
            if (fetch.state != FetchState::Failed) {
                fetch.state = FetchState::Failed;
                fetch.endMs = nowMs;
            }
            break;
        case FetchEventKind::Unserved:  // never applied
            break;
    }
}

void CUpdateTracking::Apply(const FetchEvent& event, int64_t nowMs, std::vector<size_t>& touched) {
    const FetchKey key{event.ifIndex, event.ip, event.port};
    const size_t index = FetchOfEvent(key, event, nowMs);
    Fetch& fetch = m_fetches[index];
    const bool wasEnding = fetch.state == FetchState::Ending;
    Advance(fetch, event, nowMs);
    if (!wasEnding && fetch.state == FetchState::Ending) {
        m_ending.push_back(index);
    }
    const auto group = m_groupOf.find({key.ifIndex, key.ip});
    if (group != m_groupOf.end()) {
        touched.push_back(group->second);
    }
}

// Fetches whose end reply has gone unrepeated for the dally time are done.
void CUpdateTracking::EndDallies(int64_t nowMs) {
    std::erase_if(m_ending, [&](size_t index) {
        Fetch& fetch = m_fetches[index];
        if (fetch.state != FetchState::Ending) {
            return true;  // it began again
        }
        if (nowMs - fetch.lastMs < m_timeouts.dallyMs) {
            return false;
        }
        fetch.state = FetchState::Done;
        m_done.push_back(fetch.key);
        return true;
    });
}

void CUpdateTracking::OnFetchEvents(std::span<const FetchEvent> events, int64_t nowMs) {
    EndDallies(nowMs);
    std::vector<size_t> touched;
    for (const FetchEvent& event : events) {
        if (event.kind != FetchEventKind::Unserved) {  // nothing was sent: no fetch moved
            Apply(event, nowMs, touched);
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const size_t group : touched) {
        Recompute(group, nowMs);
    }
}

void CUpdateTracking::OnTime(int64_t nowMs) {
    EndDallies(nowMs);
    for (size_t group = 0; group < m_groups.size(); ++group) {
        Recompute(group, nowMs);
    }
    ExpireConfirmations(nowMs, false);
}

void CUpdateTracking::End(UpdateResult open, int64_t nowMs) {
    EndDallies(nowMs);
    for (size_t group = 0; group < m_groups.size(); ++group) {
        Recompute(group, nowMs, &open);
    }
    ExpireConfirmations(nowMs, true);
}

void CUpdateTracking::OnScanSent(uint32_t ifIndex, int64_t nowMs) {
    for (Entry& target : m_targets) {
        if (target.outcome.final || target.group == kNoGroup || target.target.ifIndex != ifIndex) {
            continue;
        }
        if (target.lastScanMs >= 0 && target.lastAnswerMs < target.lastScanMs) {
            target.lastSilentMs = target.lastScanMs;
        }
        target.lastScanMs = nowMs;
    }
}

void CUpdateTracking::OnModuleAnswered(uint32_t ifIndex, const std::array<uint8_t, 6>& mac,
                                       const std::array<uint8_t, 3>& version, int64_t nowMs) {
    for (Entry& target : m_targets) {
        if (target.outcome.final || target.target.ifIndex != ifIndex || target.target.mac != mac) {
            continue;
        }
        target.lastAnswerMs = nowMs;
        target.lastVersion = version;
        Confirm(target);
    }
}

// Only an answer after the module's end reply speaks for the image: before it, the old one runs.
// An image without a comparable version is confirmed by the answer alone.
void CUpdateTracking::Confirm(Entry& target) {
    if (target.outcome.result != UpdateResult::Confirming ||
        target.lastAnswerMs < target.fetchEndMs) {
        return;
    }
    const int64_t elapsed = Since(target.toldMs, target.lastAnswerMs);
    if (!m_imageVersion || target.lastVersion == *m_imageVersion) {
        target.outcome = Shown(UpdateResult::Updated, 100, elapsed, true);
        target.outcome.versionAfter = target.lastVersion;
        target.outcome.answerAlone = !m_imageVersion;
        return;
    }
    // Before it restarts a module may still answer with the version it had.
    const bool restarted =
        target.lastSilentMs >= target.fetchEndMs && target.lastAnswerMs > target.lastSilentMs;
    if (restarted || target.lastAnswerMs - target.fetchedMs >= m_timeouts.otherVersionMs) {
        target.outcome = Shown(UpdateResult::Failed, 100, elapsed, true);
        target.outcome.versionAfter = target.lastVersion;
    }
}

// A module not heard in time, or by the end of the service, fetched whole and is unconfirmed.
void CUpdateTracking::ExpireConfirmations(int64_t nowMs, bool ended) {
    for (Entry& target : m_targets) {
        if (target.outcome.result != UpdateResult::Confirming) {
            continue;
        }
        const int64_t deadline = target.fetchedMs + m_timeouts.confirmMs;
        if (ended || nowMs >= deadline) {
            target.outcome = Shown(UpdateResult::Unconfirmed, 100,
                                   Since(target.toldMs, std::min(nowMs, deadline)), true);
        }
    }
}

std::vector<uint32_t> CUpdateTracking::InterfacesToScan() const {
    std::vector<uint32_t> interfaces;
    for (const Entry& target : m_targets) {
        const bool fetchedWhole =
            target.outcome.result == UpdateResult::Confirming ||
            (target.outcome.result == UpdateResult::Updating && target.outcome.percent >= 100);
        if (fetchedWhole && std::find(interfaces.begin(), interfaces.end(),
                                      target.target.ifIndex) == interfaces.end()) {
            interfaces.push_back(target.target.ifIndex);
        }
    }
    return interfaces;
}

bool CUpdateTracking::HoldsAPlace(size_t i) const {
    const TargetOutcome& outcome = m_targets[i].outcome;
    return outcome.result == UpdateResult::Updating && outcome.percent < 100;
}

bool CUpdateTracking::Stalled(const Fetch& fetch, int64_t nowMs) const {
    return fetch.state == FetchState::Running && nowMs - fetch.lastMs >= m_timeouts.stallMs;
}

// Still asking, or in its dally time: the module may yet send a request that must be answered.
bool CUpdateTracking::Going(const Fetch& fetch, int64_t nowMs) const {
    switch (fetch.state) {
        case FetchState::Running:
            return !Stalled(fetch, nowMs);
        case FetchState::Ending:
            return nowMs - fetch.lastMs < m_timeouts.dallyMs;
        case FetchState::Done:
        case FetchState::Failed:
            break;
    }
    return false;
}

std::vector<size_t> CUpdateTracking::OpenTargets(const Group& group) const {
    std::vector<size_t> open;
    for (const size_t target : group.targets) {
        const TargetOutcome& outcome = m_targets[target].outcome;
        if (!outcome.final && outcome.result != UpdateResult::Confirming) {
            open.push_back(target);
        }
    }
    return open;
}

// The fetches that can stand for the open targets, best first: done, ending, running, stalled,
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
            case FetchState::Done:
                return 0;
            case FetchState::Ending:
                return 1;
            case FetchState::Running:
                return Stalled(fetch, nowMs) ? 3 : 2;
            case FetchState::Failed:
                break;
        }
        return 4;
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) {
        return std::pair(rank(a), m_fetches[a].firstMs) < std::pair(rank(b), m_fetches[b].firstMs);
    });
    return candidates;
}

// A done fetch still shows as updating here: only the whole address settles it.
TargetOutcome CUpdateTracking::Describe(const Entry& target, const Fetch* fetch,
                                        int64_t nowMs) const {
    const int64_t told = target.toldMs;
    if (fetch == nullptr) {
        if (nowMs - told >= m_timeouts.neverAskedMs) {
            return Shown(UpdateResult::Timeout, 0, m_timeouts.neverAskedMs, false);
        }
        return Shown(UpdateResult::Updating, 0, Since(told, nowMs), false);
    }
    if (Stalled(*fetch, nowMs)) {
        return Shown(UpdateResult::Timeout, fetch->percent,
                     Since(told, fetch->lastMs + m_timeouts.stallMs), false);
    }
    if (fetch->state == FetchState::Failed) {
        return Shown(UpdateResult::Failed, fetch->percent, Since(told, fetch->endMs), false);
    }
    return Shown(UpdateResult::Updating, fetch->percent, Since(told, nowMs), false);
}

// The open targets of one address, k-th with the k-th best fetch: each shows how its fetch
// stands, and once nothing of the address is still going (or the service has ended), the done
// fetches settle their targets as updated.
void CUpdateTracking::Recompute(size_t groupIndex, int64_t nowMs, const UpdateResult* endWith) {
    const std::vector<size_t> open = OpenTargets(m_groups[groupIndex]);
    if (open.empty()) {
        return;
    }
    const std::vector<size_t> candidates = CandidateFetches(m_groups[groupIndex], open, nowMs);
    bool settled = std::none_of(candidates.begin(), candidates.end(),
                                [&](size_t fetch) { return Going(m_fetches[fetch], nowMs); });
    for (size_t k = 0; k < open.size(); ++k) {
        Entry& target = m_targets[open[k]];
        const Fetch* fetch = k < candidates.size() ? &m_fetches[candidates[k]] : nullptr;
        target.outcome = Describe(target, fetch, nowMs);
        const bool done = fetch != nullptr && fetch->state == FetchState::Done;
        settled = settled && (done || target.outcome.result != UpdateResult::Updating);
    }
    if (settled || endWith != nullptr) {
        Settle(open, candidates, endWith);
    }
}

// Makes the outcomes final: a done fetch's target is updated; with the service gone, a target
// still updating ends as `endWith`.
void CUpdateTracking::Settle(const std::vector<size_t>& open, const std::vector<size_t>& candidates,
                             const UpdateResult* endWith) {
    for (size_t k = 0; k < open.size(); ++k) {
        Entry& target = m_targets[open[k]];
        Fetch* fetch = k < candidates.size() ? &m_fetches[candidates[k]] : nullptr;
        if (fetch != nullptr && fetch->state == FetchState::Done) {
            fetch->consumed = true;
            target.fetchEndMs = fetch->endMs;
            target.fetchedMs = fetch->lastMs;
            const int64_t elapsed = Since(target.toldMs, fetch->endMs);
            target.outcome = m_timeouts.confirm
                                 ? Shown(UpdateResult::Confirming, 100, elapsed, false)
                                 : Shown(UpdateResult::Fetched, 100, elapsed, true);
            Confirm(target);  // it may have answered in the dally time already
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

size_t CUpdateTracking::OpenCount() const {
    return static_cast<size_t>(
        std::count_if(m_targets.begin(), m_targets.end(), [](const Entry& t) {
            return t.outcome.result == UpdateResult::Updating ||
                   t.outcome.result == UpdateResult::Confirming;
        }));
}

size_t CUpdateTracking::ActiveCount(int64_t nowMs) const {
    const auto going = std::count_if(m_unclaimed.begin(), m_unclaimed.end(),
                                     [&](size_t fetch) { return Going(m_fetches[fetch], nowMs); });
    return UpdatingCount() + static_cast<size_t>(going);
}

std::vector<UnclaimedFetch> CUpdateTracking::Unclaimed(int64_t nowMs) const {
    std::vector<UnclaimedFetch> unclaimed;
    for (const size_t index : m_unclaimed) {
        const Fetch& fetch = m_fetches[index];
        UnclaimedFetch shown{fetch.key, fetch.percent, UpdateResult::Updating};
        switch (fetch.state) {
            case FetchState::Done:
                shown.result = UpdateResult::Updated;
                break;
            case FetchState::Failed:
                shown.result = UpdateResult::Failed;
                break;
            case FetchState::Ending:  // complete only once its dally time has passed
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
        const FetchState state = m_fetches[fetch].state;
        if (state == FetchState::Done) {
            finishers.push_back(m_fetches[fetch].key);
        }
    }
    return finishers;
}

std::vector<FetchKey> CUpdateTracking::TakeDoneFetches() {
    return std::exchange(m_done, {});
}
