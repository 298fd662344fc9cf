#include <gtest/gtest.h>

#include <cerrno>

#include "protocol/receive_tally.h"

namespace {

struct TallyCase {
    const char* what;
    std::vector<ReplyFault> replies;
    size_t overLong;
    size_t sendFailures;
    const char* summary;  // null: nothing worth a line
    bool trouble;
};

const TallyCase kTallyCases[] = {
    {"nothing happened", {}, 0, 0, nullptr, false},
    {"records only", {ReplyFault::kNone, ReplyFault::kNone}, 0, 0, "2 records", false},
    {"every drop reason, each counted",
     {ReplyFault::kBadChecksum, ReplyFault::kNone, ReplyFault::kBadChecksum, ReplyFault::kTooShort,
      ReplyFault::kIncomplete},
     2,
     0,
     "1 records; dropped: 2 bad checksum, 1 too short, 1 incomplete reply, 2 over-long",
     true},
    {"sends that failed", {}, 0, 3, "0 records; 3 sends failed (Network is unreachable)", true},
};

TEST(ReceiveTally, SummarisesEachCaseOnOneLine) {
    for (const TallyCase& c : kTallyCases) {
        CReceiveTally tally;
        for (const ReplyFault fault : c.replies) {
            tally.Count(fault);
        }
        tally.CountOverLong(c.overLong);
        for (size_t i = 0; i < c.sendFailures; ++i) {
            tally.CountSendFailure(ENETUNREACH);
        }
        EXPECT_EQ(tally.HasTrouble(), c.trouble) << c.what;
        EXPECT_EQ(tally.Empty(), c.summary == nullptr) << c.what;
        if (c.summary != nullptr) {
            EXPECT_EQ(tally.Summary(), QString::fromUtf8(c.summary)) << c.what;
        }
    }
}

TEST(ReceiveTally, ResetStartsTheNextCycleFromNothing) {
    CReceiveTally tally;
    tally.Count(ReplyFault::kBadChecksum);
    tally.CountSendFailure(ENETDOWN);
    tally.Reset();
    EXPECT_TRUE(tally.Empty());
    tally.Count(ReplyFault::kNone);
    EXPECT_EQ(tally.Summary(), QStringLiteral("1 records"));
}

}  // namespace
