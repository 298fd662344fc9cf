#include "tools/devsim/fault_set.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FaultCase {
    const char* text;
    std::function<bool(const FaultSet&)> applied;
};

class AcceptedFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AcceptedFaults, SetTheirMode) {
    FaultSet faults;
    std::string error;
    ASSERT_TRUE(AddFault(GetParam().text, faults, error)) << error;
    EXPECT_TRUE(GetParam().applied(faults));
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedFaults,
    ::testing::Values(
        FaultCase{"never-answer", [](const FaultSet& f) { return f.neverAnswer; }},
        FaultCase{"bad-checksum", [](const FaultSet& f) { return f.badChecksum; }},
        FaultCase{"answer-twice-different",
                  [](const FaultSet& f) { return f.answerTwiceDifferent; }},
        FaultCase{"oversize", [](const FaultSet& f) { return f.oversize; }},
        FaultCase{"ignore-set-network", [](const FaultSet& f) { return f.ignoreSetNetwork; }},
        FaultCase{"missing-element",
                  [](const FaultSet& f) { return f.missingElement == MissingElement::kName; }},
        FaultCase{"missing-element=mac",
                  [](const FaultSet& f) { return f.missingElement == MissingElement::kMac; }},
        FaultCase{
            "missing-element=addressing",
            [](const FaultSet& f) { return f.missingElement == MissingElement::kAddressing; }},
        FaultCase{"noise=40", [](const FaultSet& f) { return f.noise == 40; }},
        FaultCase{"drop-every=5", [](const FaultSet& f) { return f.dropEvery == 5; }},
        FaultCase{"pause-at=4096:1500",
                  [](const FaultSet& f) {
                      return f.pauseAt && f.pauseAt->offset == 4096 && f.pauseAt->ms == 1500;
                  }},
        FaultCase{"drop-reply=end",
                  [](const FaultSet& f) { return f.dropReplyAt == kDropAtTheEnd; }},
        FaultCase{"drop-reply=1024", [](const FaultSet& f) { return f.dropReplyAt == 1024u; }}));

class RefusedFaults : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedFaults, AreReportedAndChangeNothing) {
    FaultSet faults;
    std::string error;
    EXPECT_FALSE(AddFault(GetParam(), faults, error));
    EXPECT_NE(error.find(GetParam()), std::string::npos);
    EXPECT_FALSE(faults.neverAnswer || faults.badChecksum || faults.dropEvery || faults.pauseAt ||
                 faults.missingElement || faults.noise || faults.dropReplyAt);
}

// drop-every=1 would drop every reply and no fetch could ever finish.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RefusedFaults,
    ::testing::Values("", "silence", "never-answer=1", "bad-checksum=", "missing-element=model",
                      "drop-every=1", "drop-every=", "drop-every=x3", "noise=0", "pause-at=4096",
                      "pause-at=:10", "pause-at=1:2:3", "pause-at=-1:5", "drop-reply",
                      "drop-reply=", "drop-reply=start", "drop-reply=4294967295"));

}  // namespace
