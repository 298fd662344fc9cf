#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

// How many failures stop a campaign: a count, or a share of the modules to tell.
struct FailLimit {
    uint32_t value = 0;
    bool percent = false;
    // The number of failures that stops telling new modules, out of `targets`: a share rounds
    // up, and is at least one.
    size_t Threshold(size_t targets) const;
};

// "5" or "10%": a whole number from 1 to 1,000,000, or a share from 1% to 100%; nothing for any
// other text.
std::optional<FailLimit> ParseFailLimit(std::string_view text);

struct WaveLimits {
    size_t maxParallel = 0;  // modules fetching at once; 0: every one at once
    bool failLimited = false;
    FailLimit maxFail;
    uint32_t retries = 0;  // further attempts for a failed or timed-out module
};

// Which module of a campaign to tell next. Modules are told in order, at most maxParallel at a
// time; one that fails is told again (at the back of the line) until it has had retries more
// attempts; once maxFail modules have failed for good, nobody new is told and the modules never
// told are skipped. The caller tells the modules and reports each attempt's end.
class CWaveSchedule {
public:
    // Confirming: fetched whole, its place free for the next, its attempt not yet ended.
    enum class State : uint8_t { Waiting, Fetching, Confirming, Succeeded, Failed, Skipped };

    CWaveSchedule(size_t targets, WaveLimits limits);

    // The modules to tell now; each is Fetching from here until its attempt ends.
    std::vector<size_t> TakeToTell();
    // A Fetching module has its whole image: its place goes to the next.
    void OnFetched(size_t target);
    // Until Release, only the first `first` targets in line are told, all of them at once: the
    // canary of a campaign, whose outcomes decide whether the rest are told at all.
    void Hold(size_t first);
    void Release();
    bool Holding() const { return m_held > 0; }
    // The attempt of a Fetching or Confirming module ended.
    void OnEnded(size_t target, bool succeeded);
    // Nothing more will be told (the campaign is cut short): the waiting are skipped, those
    // waiting for a retry keep their failure.
    void Stop();

    State StateOf(size_t target) const { return m_states[target]; }
    uint32_t Attempts(size_t target) const { return m_attempts[target]; }
    size_t FetchingCount() const { return m_fetching; }
    size_t FailedCount() const { return m_failed; }
    bool Stopped() const { return m_stopped; }
    // No module fetching and none left to tell.
    bool Finished() const { return m_fetching == 0 && (m_stopped || m_line.empty()); }

private:
    WaveLimits m_limits;
    size_t m_failThreshold;
    std::vector<State> m_states;
    std::vector<uint32_t> m_attempts;
    std::vector<bool> m_failedOnce;  // waiting for a retry
    std::deque<size_t> m_line;
    size_t m_held = 0;  // while holding: targets below this index are the only ones told
    size_t m_fetching = 0;
    size_t m_failed = 0;  // failed for good
    bool m_stopped = false;
};
