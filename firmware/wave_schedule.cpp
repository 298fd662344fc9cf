#include "firmware/wave_schedule.h"

#include <algorithm>

size_t FailLimit::Threshold(size_t targets) const {
    if (!percent) {
        return value;
    }
    const size_t share = (static_cast<size_t>(value) * targets + 99) / 100;
    return std::max<size_t>(share, 1);
}

std::optional<FailLimit> ParseFailLimit(std::string_view text) {
    constexpr uint32_t kMaxCount = 1000000;
    const bool percent = text.ends_with('%');
    const std::string_view digits = percent ? text.substr(0, text.size() - 1) : text;
    if (digits.empty() || digits.size() > 7 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > (percent ? 100u : kMaxCount)) {
        return std::nullopt;
    }
    return FailLimit{value, percent};
}

CWaveSchedule::CWaveSchedule(size_t targets, WaveLimits limits)
    : m_limits(limits),
      m_failThreshold(limits.failLimited ? limits.maxFail.Threshold(targets) : targets + 1),
      m_states(targets, State::Waiting),
      m_attempts(targets, 0),
      m_failedOnce(targets, false) {
    for (size_t i = 0; i < targets; ++i) {
        m_line.push_back(i);
    }
}

void CWaveSchedule::Hold(size_t first) {
    m_held = std::min(first, m_states.size());
}

void CWaveSchedule::Release() {
    m_held = 0;
}

std::vector<size_t> CWaveSchedule::TakeToTell() {
    std::vector<size_t> told;
    const size_t room =
        m_limits.maxParallel == 0 || m_held > 0 ? m_line.size() : m_limits.maxParallel;
    while (!m_stopped && !m_line.empty() && m_fetching < room) {
        const size_t target = m_line.front();
        if (m_held > 0 && target >= m_held) {
            break;  // the line starts with the held targets, then retries of them
        }
        m_line.pop_front();
        m_states[target] = State::Fetching;
        m_failedOnce[target] = false;
        ++m_attempts[target];
        ++m_fetching;
        told.push_back(target);
    }
    return told;
}

void CWaveSchedule::OnFetched(size_t target) {
    if (m_states[target] == State::Fetching) {
        m_states[target] = State::Confirming;
        --m_fetching;
    }
}

void CWaveSchedule::OnEnded(size_t target, bool succeeded) {
    if (m_states[target] == State::Fetching) {
        --m_fetching;
    } else if (m_states[target] != State::Confirming) {
        return;
    }
    if (succeeded) {
        m_states[target] = State::Succeeded;
        return;
    }
    m_states[target] = State::Failed;
    if (m_attempts[target] <= m_limits.retries) {
        m_failedOnce[target] = true;
        m_line.push_back(target);
        return;
    }
    if (++m_failed >= m_failThreshold) {
        Stop();
    }
}

void CWaveSchedule::Stop() {
    m_stopped = true;
    for (const size_t target : m_line) {
        if (!m_failedOnce[target]) {
            m_states[target] = State::Skipped;
        }
    }
    m_line.clear();
}
