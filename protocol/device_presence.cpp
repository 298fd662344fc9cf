#include "protocol/device_presence.h"

bool CDevicePresence::Answered(size_t record, int64_t msSinceEpoch) {
    const bool known = record < m_answers.size();
    if (!known) {
        m_answers.resize(record + 1);
    }
    Answer& answer = m_answers[record];
    const bool wasSilent = known && answer.cycle < m_lastCompleted;
    if (!known || answer.cycle < m_lastCompleted) {
        ++m_answeredLastCycle;  // counted as answering from now on
    }
    if (answer.cycle != m_current) {
        answer.cycle = m_current;
        ++m_answeredSince;
    }
    answer.at = msSinceEpoch;
    return wasSilent;
}

void CDevicePresence::CycleCompleted() {
    m_lastCompleted = m_current++;
    m_answeredLastCycle = m_answeredSince;
    m_answeredSince = 0;
}

void CDevicePresence::Clear() {
    std::vector<Answer>().swap(m_answers);
    m_answeredSince = 0;
    m_answeredLastCycle = 0;
}

bool CDevicePresence::Silent(size_t record) const {
    return record < m_answers.size() && m_answers[record].cycle < m_lastCompleted;
}

int64_t CDevicePresence::LastAnswer(size_t record) const {
    return record < m_answers.size() ? m_answers[record].at : 0;
}

uint32_t CDevicePresence::MissedCycles(size_t record) const {
    if (record >= m_answers.size() || m_answers[record].cycle >= m_lastCompleted) {
        return 0;
    }
    return m_lastCompleted - m_answers[record].cycle;
}
