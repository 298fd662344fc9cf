#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/codec/reply_decoder.h"

// What one device socket received, dropped and failed to send since the last summary, so that
// the log carries one line per scan cycle rather than one per datagram.
class CReceiveTally {
public:
    void Count(ReplyFault fault);  // kNone counts a record handed on
    void CountOverLong(size_t datagrams);
    void CountSendFailure(int error);

    // True when anything was dropped or failed since the last Reset.
    bool HasTrouble() const;
    // True when nothing at all was counted since the last Reset.
    bool Empty() const;
    // "3 records; dropped: 5 bad checksum, 1 too short; 2 sends failed (Network is unreachable)"
    QString Summary() const;
    void Reset();

private:
    std::array<size_t, 4> m_byFault{};  // indexed by ReplyFault
    size_t m_overLong = 0;
    size_t m_sendFailures = 0;
    int m_lastSendError = 0;
};
