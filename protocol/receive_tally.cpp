#include "protocol/receive_tally.h"

#include <QStringList>
#include <cstring>

namespace {

const char* FaultName(ReplyFault fault) {
    switch (fault) {
        case ReplyFault::kTooShort:
            return "too short";
        case ReplyFault::kBadChecksum:
            return "bad checksum";
        case ReplyFault::kIncomplete:
            return "incomplete reply";
        case ReplyFault::kNone:
            break;
    }
    return "";
}

constexpr ReplyFault kDropFaults[] = {ReplyFault::kBadChecksum, ReplyFault::kTooShort,
                                      ReplyFault::kIncomplete};

}  // namespace

void CReceiveTally::Count(ReplyFault fault) {
    ++m_byFault[static_cast<size_t>(fault)];
}

void CReceiveTally::CountOverLong(size_t datagrams) {
    m_overLong += datagrams;
}

void CReceiveTally::CountSendFailure(int error) {
    ++m_sendFailures;
    m_lastSendError = error;
}

bool CReceiveTally::HasTrouble() const {
    size_t dropped = m_overLong + m_sendFailures;
    for (const ReplyFault fault : kDropFaults) {
        dropped += m_byFault[static_cast<size_t>(fault)];
    }
    return dropped > 0;
}

bool CReceiveTally::Empty() const {
    return !HasTrouble() && m_byFault[static_cast<size_t>(ReplyFault::kNone)] == 0;
}

QString CReceiveTally::Summary() const {
    QStringList drops;
    for (const ReplyFault fault : kDropFaults) {
        if (const size_t n = m_byFault[static_cast<size_t>(fault)]; n > 0) {
            drops << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(FaultName(fault)));
        }
    }
    if (m_overLong > 0) {
        drops << QStringLiteral("%1 over-long").arg(m_overLong);
    }
    QString text =
        QStringLiteral("%1 records").arg(m_byFault[static_cast<size_t>(ReplyFault::kNone)]);
    if (!drops.isEmpty()) {
        text += QStringLiteral("; dropped: ") + drops.join(QStringLiteral(", "));
    }
    if (m_sendFailures > 0) {
        text += QStringLiteral("; %1 sends failed (%2)")
                    .arg(m_sendFailures)
                    .arg(QString::fromLocal8Bit(std::strerror(m_lastSendError)));
    }
    return text;
}

void CReceiveTally::Reset() {
    *this = CReceiveTally();
}
