#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which listed records answered the last completed scan cycle, kept per answer: a record is
// silent when its last answer came before that cycle began, and normal again with its next
// answer. Completing a cycle costs the same whatever the number of records.
class CDevicePresence {
public:
    // An answer of the record (new or known) at the given time; true when it was silent.
    bool Answered(size_t record, int64_t msSinceEpoch);
    void CycleCompleted();
    void Clear();

    bool Silent(size_t record) const;
    // Completed cycles since the record's last answer; 0 when it answered the last one.
    uint32_t MissedCycles(size_t record) const;
    int64_t LastAnswer(size_t record) const;  // ms since the epoch; 0 when none
    size_t SilentCount() const { return m_answers.size() - m_answeredLastCycle; }

private:
    struct Answer {
        uint32_t cycle = 0;  // the cycle during (or after) which it came
        int64_t at = 0;
    };

    std::vector<Answer> m_answers;  // one per record
    // Answers since the last completed cycle belong to the next one.
    uint32_t m_current = 1;
    uint32_t m_lastCompleted = 0;
    size_t m_answeredSince = 0;      // records that answered in the current cycle
    size_t m_answeredLastCycle = 0;  // records that answered in or since the last completed one
};
