#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "firmware/job_clock.h"

// An update job's clock that moves only when the test moves it, ticking on the way: rules that
// wait tens of seconds run in no time.
class CSteppedJobClock : public IJobClock {
public:
    int64_t NowMs() const override { return m_nowMs; }
    void StartTicking(int intervalMs, std::function<void()> tick) override {
        m_intervalMs = intervalMs;
        m_tick = std::move(tick);
        m_nextTickMs = m_nowMs + intervalMs;
    }
    void StopTicking() override { m_tick = {}; }

    // Moves time on by ms, with every tick that falls due on the way.
    void Advance(int64_t ms) {
        const int64_t endMs = m_nowMs + ms;
        while (m_tick && m_nextTickMs <= endMs) {
            m_nowMs = m_nextTickMs;
            m_nextTickMs += m_intervalMs;
            const std::function<void()> tick = m_tick;  // a tick may stop the ticking
            tick();
        }
        m_nowMs = endMs;
    }

private:
    int64_t m_nowMs = 0;
    int64_t m_intervalMs = 1;
    int64_t m_nextTickMs = 0;
    std::function<void()> m_tick;
};
