#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>

// Where an update job takes its time and its tick from. The job's rules (waves, done, confirm,
// failure limit, retries) all count on it, so tests step it in place of waiting.
class IJobClock {
public:
    virtual ~IJobClock() = default;
    // Milliseconds since some fixed start; never goes back.
    virtual int64_t NowMs() const = 0;
    // Calls tick every intervalMs until StopTicking (a second start replaces the first).
    virtual void StartTicking(int intervalMs, std::function<void()> tick) = 0;
    virtual void StopTicking() = 0;
};

// The real clock and a timer of the event loop of the thread that made it.
class CRealJobClock : public IJobClock {
public:
    CRealJobClock();
    int64_t NowMs() const override { return m_elapsed.elapsed(); }
    void StartTicking(int intervalMs, std::function<void()> tick) override;
    void StopTicking() override { m_timer.stop(); }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_tick;
};
