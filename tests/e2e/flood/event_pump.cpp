/*
 * Turns the Qt event loop in short slices, testing the condition before the deadline, so one
 * already true succeeds even with a zero limit.
 */
#include "tests/e2e/flood/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds time) {
    // A condition that never holds uses up the whole time.
    PumpUntil([] { return false; }, time);
}
