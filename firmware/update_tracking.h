#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "firmware/fetch_event.h"
#include "firmware/update_target.h"

enum class UpdateResult : uint8_t {
    Updating,
    Updated,
    Failed,         // the service saw the fetch go wrong, or the service stopped under it
    Timeout,        // nothing asked for too long; a later request of its own brings it back
    NotApplicable,  // another model: never waited for
    Interrupted,
    Current,  // runs the image's version already: not told
    Newer,    // runs a newer version than the image's: not told
    Skipped,  // never told: the campaign stopped at its failure limit first
    // Fetched whole, waiting to answer a scan again at the image's version (not final).
    Confirming,
    Unconfirmed,  // fetched whole, never heard again in time
    Fetched,      // fetched whole, and no confirmation was asked for
};

// The name scripts and the history read: "updated", "not-applicable", "current", ...
const char* UpdateResultName(UpdateResult result);

struct TargetOutcome {
    UpdateResult result = UpdateResult::Updating;
    uint32_t percent = 0;   // the last one seen
    int64_t elapsedMs = 0;  // from being told to the outcome; to now while updating
    bool final = false;     // will not change any more
    // The version the module answered with after its fetch, once it did.
    std::optional<std::array<uint8_t, 3>> versionAfter;
    // Updated by its answer alone: the image's version could not be compared.
    bool answerAlone = false;
};

// What the service can see of one fetch: the interface it arrived on, the requester's address
// and port.
struct FetchKey {
    uint32_t ifIndex = 0;
    uint32_t ip = 0;
    uint16_t port = 0;
    friend auto operator<=>(const FetchKey&, const FetchKey&) = default;
};

// A fetch that no target claims, as it stands now.
struct UnclaimedFetch {
    FetchKey key;
    uint32_t percent = 0;
    UpdateResult result = UpdateResult::Updating;  // Timeout while it asks nothing for too long
};

// When a module is done, and the bookkeeping behind it: which fetch belongs to which target, and
// each target's outcome. A module is done once its fetch is done and it has confirmed the image:
// after the fetch it answers the job's scans again (same MAC, same interface) at the image's
// version (updated), at another version once it was seen silent or 30 s after its last piece
// (failed: it did not take the image), or not in time (unconfirmed). A module waiting for that
// fetches no more and holds no place in a wave. A fetch is done once its end reply (the answer to
// the request at the end of the firmware) has gone unrepeated for the dally time: a module whose
// end reply was lost asks again, and must still be answered; or sooner, once a header request comes
// from its port while a module told at its address has no fetch yet: that module took the port its
// own module closed. Fetches are matched to targets by (interface, address); targets that share one
// address on one interface are told apart only by count. So a done fetch makes a target updated
// only once no fetch of its address is still going and every target of that address has a fetch
// that is done or ended otherwise. Time is whatever millisecond clock the caller passes in.
class CUpdateTracking {
public:
    struct Timeouts {
        int64_t stallMs = 30000;       // a fetch that asks nothing for this long
        int64_t neverAskedMs = 60000;  // a target told that has not begun to fetch by then
        // After its end reply a module that missed it asks again a fraction of a second later,
        // and keeps asking for a few seconds (the simulator, like the modules: every 200 ms, 15
        // sends, 3 s in all). 5 s outlasts that with room for a loaded link.
        int64_t dallyMs = 5000;
        // From the module's last piece reply: how long it may take to be heard again. Without
        // confirm a done fetch is the end: Fetched.
        bool confirm = true;
        int64_t confirmMs = 120000;
        // A module still answering with another version this long after its last piece did
        // not take the image, even if it was never seen silent.
        int64_t otherVersionMs = 30000;
    };

    CUpdateTracking() : CUpdateTracking(Timeouts{}) {}
    explicit CUpdateTracking(Timeouts timeouts);

    // A target told to update at nowMs; the same (interface, MAC) told again starts over. A
    // target that is not applicable is NotApplicable at once. Answers its index.
    size_t Add(const UpdateTarget_tag& target, bool applicable, int64_t nowMs);
    // A target that is not told, with the final result that says why (Current, Newer, Skipped,
    // NotApplicable). Answers its index.
    size_t AddNotTold(const UpdateTarget_tag& target, UpdateResult result, int64_t nowMs);
    void OnFetchEvents(std::span<const FetchEvent> events, int64_t nowMs);
    // Applies the timeouts; called now and then while the service runs.
    void OnTime(int64_t nowMs);
    // The image's three version bytes, when it has them; without, any answer confirms.
    void SetImageVersion(std::optional<std::array<uint8_t, 3>> version) {
        m_imageVersion = version;
    }
    // A scan request went out on the interface; a module of it that answered none since the
    // one before was silent.
    void OnScanSent(uint32_t ifIndex, int64_t nowMs);
    // A module answered a scan on the interface with this version.
    void OnModuleAnswered(uint32_t ifIndex, const std::array<uint8_t, 6>& mac,
                          const std::array<uint8_t, 3>& version, int64_t nowMs);
    // The interfaces with a module that has fetched whole and is not yet confirmed: they need
    // scanning.
    std::vector<uint32_t> InterfacesToScan() const;
    // The service is gone: finished fetches settle as Updated, targets still updating get
    // `open`, and every outcome is final.
    void End(UpdateResult open, int64_t nowMs);

    size_t Count() const { return m_targets.size(); }
    const UpdateTarget_tag& Target(size_t i) const { return m_targets[i].target; }
    const TargetOutcome& Outcome(size_t i) const { return m_targets[i].outcome; }
    // Targets still fetching: told, not yet fetched whole or at an outcome.
    size_t UpdatingCount() const;
    // Targets still fetching or waiting to be confirmed (a timed-out one may come back, but
    // nobody waits for it).
    size_t OpenCount() const;
    // Target i is still fetching, so it holds its place in a wave; one that has its whole image
    // (its end reply out, or waiting to be confirmed) fetches no more and frees it.
    bool HoldsAPlace(size_t i) const;
    // What closing the program would cut short: targets still updating, and fetches no target
    // claims that are still running.
    size_t ActiveCount(int64_t nowMs) const;
    // Fetches that are done (their dally time over) from an (interface, address) no target has.
    std::vector<FetchKey> UnclaimedFinishers() const;
    // Every fetch, claimed or not, that became done since the last call, in the order it did.
    std::vector<FetchKey> TakeDoneFetches();
    // Every fetch from an (interface, address) no target has, in the order they began.
    std::vector<UnclaimedFetch> Unclaimed(int64_t nowMs) const;

private:
    // Running: asking for the header or pieces. Ending: its end reply went out, and the dally
    // time has not passed without a repeat. Done: it has. Failed: it asked past the end.
    enum class FetchState : uint8_t { Running, Ending, Done, Failed };
    struct Fetch {
        FetchKey key;
        FetchState state = FetchState::Running;
        uint32_t percent = 0;
        int64_t firstMs = 0;
        int64_t lastMs = 0;
        int64_t endMs = 0;      // its first end reply, or when it failed
        bool consumed = false;  // settled a target as Updated
    };
    struct Entry {
        UpdateTarget_tag target;
        TargetOutcome outcome;
        int64_t toldMs = 0;
        size_t group = kNoGroup;
        // What the job's scans heard of it since it was told.
        int64_t lastScanMs = -1;
        int64_t lastAnswerMs = -1;
        int64_t lastSilentMs = -1;  // a scan it did not answer
        std::array<uint8_t, 3> lastVersion{};
        int64_t fetchEndMs = 0;  // its first end reply, once Confirming
        int64_t fetchedMs = 0;   // its last piece reply, once Confirming
    };
    struct Group {
        std::vector<size_t> targets;
        std::vector<size_t> fetches;
    };
    static constexpr size_t kNoGroup = static_cast<size_t>(-1);
    using GroupKey = std::pair<uint32_t, uint32_t>;  // interface, address

    // Targets
    void ClaimEarlierFetches(const UpdateTarget_tag& target, Group& group);
    // Fetches
    void Apply(const FetchEvent& event, int64_t nowMs, std::vector<size_t>& touched);
    size_t FetchOfEvent(const FetchKey& key, const FetchEvent& event, int64_t nowMs);
    bool AwaitsAFetch(const GroupKey& address, int64_t nowMs) const;
    static void Advance(Fetch& fetch, const FetchEvent& event, int64_t nowMs);
    size_t NewFetch(const FetchKey& key, int64_t nowMs);
    void EndDallies(int64_t nowMs);
    bool Stalled(const Fetch& fetch, int64_t nowMs) const;
    bool Going(const Fetch& fetch, int64_t nowMs) const;
    // Outcomes
    void Recompute(size_t group, int64_t nowMs, const UpdateResult* endWith = nullptr);
    std::vector<size_t> OpenTargets(const Group& group) const;
    std::vector<size_t> CandidateFetches(const Group& group, const std::vector<size_t>& open,
                                         int64_t nowMs) const;
    TargetOutcome Describe(const Entry& target, const Fetch* fetch, int64_t nowMs) const;
    void Settle(const std::vector<size_t>& open, const std::vector<size_t>& candidates,
                const UpdateResult* endWith);
    // Confirmation
    void Confirm(Entry& target);
    void ExpireConfirmations(int64_t nowMs, bool ended);

    Timeouts m_timeouts;
    std::vector<Entry> m_targets;
    std::vector<Group> m_groups;
    std::vector<Fetch> m_fetches;
    std::map<GroupKey, size_t> m_groupOf;
    std::map<FetchKey, size_t> m_fetchOf;
    std::vector<size_t> m_unclaimed;  // fetches of no group
    std::vector<size_t> m_ending;     // fetches in their dally time
    std::vector<FetchKey> m_done;     // became done since TakeDoneFetches
    std::optional<std::array<uint8_t, 3>> m_imageVersion;
};
