#pragma once

#include <chrono>
#include <functional>

// Runs the Qt event loop, which serves the sockets under test, until the condition holds or the
// time is up; answers the condition.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
void PumpFor(std::chrono::milliseconds time);
