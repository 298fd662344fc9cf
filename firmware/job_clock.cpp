#include "firmware/job_clock.h"

CRealJobClock::CRealJobClock() {
    m_elapsed.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_tick) {
            m_tick();
        }
    });
}

void CRealJobClock::StartTicking(int intervalMs, std::function<void()> tick) {
    m_tick = std::move(tick);
    m_timer.start(intervalMs);
}
