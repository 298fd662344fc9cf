// Which fetch belongs to which module, and how each module's update ends.
#include "firmware/update_tracking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kLan1 = 3;
constexpr uint32_t kLan2 = 4;
constexpr uint32_t kShared = 0x0101A8C0;  // 192.168.1.1, as modules fresh from the factory
constexpr uint32_t kOther = 0x0201A8C0;   // 192.168.1.2
constexpr uint32_t kStranger = 0x6301A8C0;
// How long an end reply must go unrepeated before its fetch is done.
constexpr int64_t kDally = CUpdateTracking::Timeouts{}.dallyMs;
// The fetch alone: a done fetch is the end (fetched, 'U').
constexpr CUpdateTracking::Timeouts kFetchOnly{.confirm = false};

struct TargetRow {
    uint32_t ifIndex;
    uint32_t ip;
    uint8_t mac;  // last byte
    bool applicable = true;
};

// One step of a case: a request the service answered, a look at every target's outcome ('u'
// updating, 'U' fetched whole, 'c' waiting to be confirmed, 'V' updated and confirmed, 'X'
// unconfirmed, 'F' failed, 'T' timeout, 'N' not applicable, 'I' interrupted), or the
// end of the service.
struct Step {
    enum Kind { kFetch, kExpect, kEnd } kind;
    int64_t ms;
    FetchEvent event{};
    std::string expect{};
    UpdateResult endWith = UpdateResult::Interrupted;
};

Step Ask(int64_t ms, uint32_t ifIndex, uint32_t ip, uint16_t port, FetchEventKind step,
         uint32_t percent = 0) {
    return {Step::kFetch, ms, {ifIndex, ip, port, step, percent}};
}
Step Piece(int64_t ms, uint32_t ifIndex, uint32_t ip, uint16_t port, uint32_t percent) {
    return Ask(ms, ifIndex, ip, port, FetchEventKind::Piece, percent);
}
Step Expect(int64_t ms, std::string results) {
    return {Step::kExpect, ms, {}, std::move(results)};
}
Step EndAt(int64_t ms, UpdateResult open) {
    return {Step::kEnd, ms, {}, {}, open};
}

struct Case {
    const char* name;
    std::vector<TargetRow> targets;
    std::vector<Step> steps;
};

char Letter(UpdateResult result) {
    switch (result) {
        case UpdateResult::Updating:
            return 'u';
        case UpdateResult::Fetched:
            return 'U';
        case UpdateResult::Updated:
            return 'V';
        case UpdateResult::Confirming:
            return 'c';
        case UpdateResult::Unconfirmed:
            return 'X';
        case UpdateResult::Failed:
            return 'F';
        case UpdateResult::Timeout:
            return 'T';
        case UpdateResult::NotApplicable:
            return 'N';
        case UpdateResult::Interrupted:
            return 'I';
        case UpdateResult::Current:
            return 'C';
        case UpdateResult::Newer:
            return 'W';
        case UpdateResult::Skipped:
            return 'S';
    }
    return '?';
}

std::string Results(const CUpdateTracking& tracking) {
    std::string letters;
    for (size_t i = 0; i < tracking.Count(); ++i) {
        letters += Letter(tracking.Outcome(i).result);
    }
    return letters;
}

// A whole fetch of one module: header, pieces at 0 and 50 %, then the completion.
std::vector<Step> WholeFetch(int64_t fromMs, uint32_t ifIndex, uint32_t ip, uint16_t port) {
    return {Ask(fromMs, ifIndex, ip, port, FetchEventKind::Header),
            Piece(fromMs + 100, ifIndex, ip, port, 0), Piece(fromMs + 200, ifIndex, ip, port, 50),
            Piece(fromMs + 300, ifIndex, ip, port, 100)};
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Case kCases[] = {
    {"OneModuleFetchesWhole",
     {{kLan1, kOther, 1}},
     Join({WholeFetch(1000, kLan1, kOther, 5000),
           {Expect(1300 + kDally - 1, "u"), Expect(1300 + kDally, "U")}})},
    {"SharedAddressWaitsForEveryFetchOfIt",
     {{kLan1, kShared, 1}, {kLan1, kShared, 2}, {kLan1, kShared, 3}},
     Join({WholeFetch(1000, kLan1, kShared, 5001),
           {Ask(1000, kLan1, kShared, 5002, FetchEventKind::Header),
            Ask(1000, kLan1, kShared, 5003, FetchEventKind::Header), Expect(1300, "uuu")},
           {Piece(2000, kLan1, kShared, 5002, 100), Expect(2000, "uuu"),
            Piece(2500, kLan1, kShared, 5003, 100), Expect(2500 + kDally - 1, "uuu"),
            Expect(2500 + kDally, "UUU")}})},
    {"SharedAddressWithOneSilentModuleSettlesWhenItTimesOut",
     {{kLan1, kShared, 1}, {kLan1, kShared, 2}},
     Join({WholeFetch(1000, kLan1, kShared, 5001), {Expect(59999, "uu"), Expect(60000, "UT")}})},
    {"OneMacOnTwoLinksIsTwoTargets",
     {{kLan1, kShared, 1}, {kLan2, kShared, 1}},
     Join({WholeFetch(1000, kLan1, kShared, 5001),
           {Piece(1100, kLan2, kShared, 5001, 40), Expect(1300 + kDally, "Uu")},
           {Piece(2000, kLan2, kShared, 5001, 100), Expect(2000 + kDally, "UU")}})},
    {"AskingAgainAfterALostReplyIsTheSameFetch",
     {{kLan1, kOther, 1}},
     {Ask(1000, kLan1, kOther, 5000, FetchEventKind::Header),
      Ask(1200, kLan1, kOther, 5000, FetchEventKind::Header), Piece(1300, kLan1, kOther, 5000, 0),
      Piece(1500, kLan1, kOther, 5000, 0), Piece(1600, kLan1, kOther, 5000, 100),
      Piece(1800, kLan1, kOther, 5000, 100), Expect(1600 + kDally, "u"),
      Expect(1800 + kDally, "U")}},
    {"ModuleBeginningAgainInItsDallyTimeIsNotDone",
     {{kLan1, kOther, 1}},
     Join({WholeFetch(1000, kLan1, kOther, 5000),
           {Ask(1500, kLan1, kOther, 5000, FetchEventKind::Header),
            Piece(1600, kLan1, kOther, 5000, 50), Expect(1300 + kDally, "u"),
            Piece(7000, kLan1, kOther, 5000, 100), Expect(7000 + kDally - 1, "u"),
            Expect(7000 + kDally, "U")}})},
    {"PortAFinishedModuleClosedIsTakenByOneNotYetFetching",
     {{kLan1, kShared, 1}, {kLan1, kShared, 2}},
     Join({WholeFetch(1000, kLan1, kShared, 5001),
           WholeFetch(2000, kLan1, kShared, 5001),
           {Expect(2300 + kDally - 1, "uu"), Expect(2300 + kDally, "UU")}})},
    {"PortAFinishedModuleClosedLongBeforeIsTakenByOneNotYetFetching",
     {{kLan1, kShared, 1}, {kLan1, kShared, 2}},
     Join({WholeFetch(1000, kLan1, kShared, 5001),
           WholeFetch(1300 + kDally + 2000, kLan1, kShared, 5001),
           {Expect(3600 + 2 * kDally - 1, "uu"), Expect(3600 + 2 * kDally, "UU")}})},
    {"FetchThatStopsHalfwayTimesOutAndComesBack",
     {{kLan1, kOther, 1}},
     {Ask(1000, kLan1, kOther, 5000, FetchEventKind::Header), Piece(1100, kLan1, kOther, 5000, 50),
      Expect(31099, "u"), Expect(31100, "T"), Piece(40000, kLan1, kOther, 5000, 60),
      Expect(40000, "u"), Piece(41000, kLan1, kOther, 5000, 100), Expect(41000 + kDally, "U")}},
    {"ModuleThatNeverAsksTimesOut",
     {{kLan1, kOther, 1}},
     {Expect(59999, "u"), Expect(60000, "T"),
      Ask(61000, kLan1, kOther, 5000, FetchEventKind::Header), Expect(61000, "u")}},
    {"FinisherNoTargetCanClaimFinishesNone",
     {{kLan1, kOther, 1}},
     Join({WholeFetch(1000, kLan1, kStranger, 5000),
           WholeFetch(1000, kLan2, kOther, 5000),
           {Expect(1300, "u"), Expect(60000, "T")}})},
    {"RequestPastTheEndFails",
     {{kLan1, kOther, 1}, {kLan1, kShared, 2}},
     Join({{Ask(1000, kLan1, kOther, 5000, FetchEventKind::Header),
            Piece(1100, kLan1, kOther, 5000, 30),
            Ask(1200, kLan1, kOther, 5000, FetchEventKind::PastEnd, 100), Expect(1200, "Fu")},
           WholeFetch(1000, kLan1, kShared, 5000),
           {Expect(1300 + kDally, "FU")}})},
    {"OtherModelIsNeverWaitedFor",
     {{kLan1, kOther, 1}, {kLan1, kShared, 2, false}},
     Join({WholeFetch(1000, kLan1, kOther, 5000), {Expect(0, "uN"), Expect(1300 + kDally, "UN")}})},
    {"ModuleBeginningAgainFromANewPortCounts",
     {{kLan1, kOther, 1}},
     Join({{Ask(1000, kLan1, kOther, 5000, FetchEventKind::Header),
            Piece(1100, kLan1, kOther, 5000, 20), Expect(31100, "T")},
           WholeFetch(32000, kLan1, kOther, 5009),
           {Expect(32300 + kDally, "U")}})},
    {"EndSettlesFinishedFetchesAndCutsTheRest",
     {{kLan1, kShared, 1}, {kLan1, kShared, 2}, {kLan1, kOther, 3}},
     Join({WholeFetch(1000, kLan1, kShared, 5001),
           {Piece(1000, kLan1, kShared, 5002, 30), Expect(1300, "uuu"),
            EndAt(1300 + kDally, UpdateResult::Interrupted), Expect(1300 + kDally, "UII")}})},
    {"EndCutsAFetchStillInItsDallyTime",
     {{kLan1, kOther, 1}},
     Join({WholeFetch(1000, kLan1, kOther, 5000),
           {EndAt(1300 + kDally - 1, UpdateResult::Interrupted), Expect(90000, "I")}})},
    {"EndKeepsATimeoutAsATimeout",
     {{kLan1, kOther, 1}, {kLan1, kShared, 2}},
     {Piece(1000, kLan1, kOther, 5000, 10), Piece(30000, kLan1, kShared, 5000, 10),
      Expect(31000, "Tu"), EndAt(31000, UpdateResult::Failed), Expect(90000, "TF")}},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class UpdateTrackingCase : public testing::TestWithParam<Case> {};

TEST_P(UpdateTrackingCase, OutcomesFollowTheFetches) {
    const Case& c = GetParam();
    CUpdateTracking tracking(kFetchOnly);
    for (const TargetRow& row : c.targets) {
        UpdateTarget_tag target;
        target.ifIndex = row.ifIndex;
        target.ip = row.ip;
        target.mac = {0x02, 0, 0, 0, 0, row.mac};
        tracking.Add(target, row.applicable, 0);
    }
    std::vector<Step> steps = c.steps;
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.ms < b.ms; });
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::kFetch:
                tracking.OnFetchEvents({&step.event, 1}, step.ms);
                break;
            case Step::kExpect:
                tracking.OnTime(step.ms);
                EXPECT_EQ(Results(tracking), step.expect) << "at " << step.ms << " ms";
                break;
            case Step::kEnd:
                tracking.End(step.endWith, step.ms);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTrackingCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

UpdateTarget_tag TargetAt(uint32_t ifIndex, uint32_t ip, uint8_t mac) {
    UpdateTarget_tag target;
    target.ifIndex = ifIndex;
    target.ip = ip;
    target.mac = {0x02, 0, 0, 0, 0, mac};
    return target;
}

void Feed(CUpdateTracking& tracking, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        tracking.OnFetchEvents({&step.event, 1}, step.ms);
    }
}

TEST(UpdateTracking, OutcomeCarriesTheLastPercentAndTheSecondsSinceTold) {
    CUpdateTracking tracking(kFetchOnly);
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 500);
    tracking.Add(TargetAt(kLan1, kShared, 2), true, 500);
    Feed(tracking, WholeFetch(1000, kLan1, kOther, 5000));
    Feed(tracking, {Piece(1000, kLan1, kShared, 5000, 10), Piece(1400, kLan1, kShared, 5000, 42)});
    tracking.OnTime(1300 + kDally);
    EXPECT_EQ(tracking.Outcome(0).percent, 100u);
    EXPECT_EQ(tracking.Outcome(0).elapsedMs, 800);  // until its end reply
    EXPECT_TRUE(tracking.Outcome(0).final);
    EXPECT_EQ(tracking.Outcome(1).percent, 42u);
    EXPECT_EQ(tracking.Outcome(1).elapsedMs, 1300 + kDally - 500);
    EXPECT_FALSE(tracking.Outcome(1).final);
    tracking.OnTime(1400 + 30000);
    EXPECT_EQ(tracking.Outcome(1).result, UpdateResult::Timeout);
    EXPECT_EQ(tracking.Outcome(1).percent, 42u);
    EXPECT_EQ(tracking.Outcome(1).elapsedMs, 1400 + 30000 - 500);
}

TEST(UpdateTracking, TimeoutsCanBeChanged) {
    CUpdateTracking tracking({.stallMs = 3000, .neverAskedMs = 5000, .confirm = false});
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 0);
    tracking.Add(TargetAt(kLan1, kShared, 2), true, 0);
    Feed(tracking, {Piece(1000, kLan1, kOther, 5000, 10)});
    tracking.OnTime(4000);
    EXPECT_EQ(Results(tracking), "Tu");
    tracking.OnTime(5000);
    EXPECT_EQ(Results(tracking), "TT");
}

TEST(UpdateTracking, TellingARecordAgainStartsItOver) {
    CUpdateTracking tracking(kFetchOnly);
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 0);
    Feed(tracking, WholeFetch(1000, kLan1, kOther, 5000));
    tracking.OnTime(1300 + kDally);
    ASSERT_EQ(Results(tracking), "U");
    EXPECT_EQ(tracking.Add(TargetAt(kLan1, kOther, 1), true, 10000), 0u);
    EXPECT_EQ(Results(tracking), "u") << "the fetch of the earlier update does not count";
    Feed(tracking, WholeFetch(11000, kLan1, kOther, 5000));
    tracking.OnTime(11300 + kDally);
    EXPECT_EQ(Results(tracking), "U");
}

TEST(UpdateTracking, FetchBeforeTheTargetWasAddedIsClaimedOnceItGoesOn) {
    CUpdateTracking tracking(kFetchOnly);
    Feed(tracking, {Piece(1000, kLan1, kOther, 5000, 10)});
    EXPECT_EQ(tracking.ActiveCount(1000), 1u) << "a running fetch nobody claims still counts";
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 1000);
    Feed(tracking, {Piece(1500, kLan1, kOther, 5000, 100)});
    tracking.OnTime(1500 + kDally);
    EXPECT_EQ(Results(tracking), "U");
    EXPECT_EQ(tracking.ActiveCount(1500 + kDally), 0u);
}

TEST(UpdateTracking, UnclaimedFinishersAreNamedByWhatTheServiceSaw) {
    CUpdateTracking tracking(kFetchOnly);
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 0);
    Feed(tracking, WholeFetch(1000, kLan2, kOther, 5000));
    Feed(tracking, {Piece(1000, kLan1, kStranger, 6000, 50)});
    EXPECT_TRUE(tracking.UnclaimedFinishers().empty()) << "in its dally time it may fail yet";
    EXPECT_EQ(tracking.Unclaimed(1300)[0].result, UpdateResult::Updating);
    EXPECT_EQ(tracking.ActiveCount(1300), 3u) << "the target, the stranger, and the finisher "
                                                 "that may still repeat its end request";
    EXPECT_EQ(tracking.ActiveCount(1300 + kDally), 2u);
    tracking.OnTime(1300 + kDally);
    EXPECT_EQ(tracking.Unclaimed(1300 + kDally)[0].result, UpdateResult::Updated);
    const std::vector<FetchKey> finishers = tracking.UnclaimedFinishers();
    ASSERT_EQ(finishers.size(), 1u);
    EXPECT_EQ(finishers[0], (FetchKey{kLan2, kOther, 5000}));
    EXPECT_EQ(tracking.UpdatingCount(), 1u);
}

// Told one by one, the next module of a shared address may get the port the one before it
// closed while that fetch is still in its dally time: each fetch stands for its own module, so
// the first shows its whole image fetched (its place in the wave is free) while the second's
// progress is its own.
TEST(UpdateTracking, ModuleToldInTheDallyTimeOfAPortItReusesFetchesApart) {
    CUpdateTracking tracking(kFetchOnly);
    tracking.Add(TargetAt(kLan1, kShared, 1), true, 0);
    Feed(tracking, WholeFetch(1000, kLan1, kShared, 5001));
    tracking.Add(TargetAt(kLan1, kShared, 2), true, 1400);
    Feed(tracking, {Ask(1500, kLan1, kShared, 5001, FetchEventKind::Header),
                    Piece(1600, kLan1, kShared, 5001, 40)});
    EXPECT_EQ(tracking.Outcome(0).percent, 100u);
    EXPECT_EQ(tracking.Outcome(1).percent, 40u);
    EXPECT_EQ(tracking.TakeDoneFetches(), (std::vector<FetchKey>{{kLan1, kShared, 5001}}))
        << "the module that closed the port can repeat nothing from it";
    Feed(tracking, {Piece(1700, kLan1, kShared, 5001, 100)});
    tracking.OnTime(1700 + kDally);
    EXPECT_EQ(Results(tracking), "UU");
    EXPECT_EQ(tracking.TakeDoneFetches(), (std::vector<FetchKey>{{kLan1, kShared, 5001}}));
}

// Every fetch, claimed or not, is announced done once, when its dally time has passed.
TEST(UpdateTracking, DoneFetchesAreToldOnceEachWhenTheirDallyTimeHasPassed) {
    CUpdateTracking tracking(kFetchOnly);
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 0);
    Feed(tracking, WholeFetch(1000, kLan1, kOther, 5000));
    Feed(tracking, WholeFetch(1100, kLan2, kStranger, 6000));
    tracking.OnTime(1300 + kDally - 1);
    EXPECT_TRUE(tracking.TakeDoneFetches().empty());
    tracking.OnTime(1400 + kDally);
    EXPECT_EQ(tracking.TakeDoneFetches(),
              (std::vector<FetchKey>{{kLan1, kOther, 5000}, {kLan2, kStranger, 6000}}));
    tracking.OnTime(90000);
    EXPECT_TRUE(tracking.TakeDoneFetches().empty());
}

// Confirmation of one module that fetched whole from 1000 to 1300 ms (its last piece): done at
// 1300 + the dally time, then waiting to answer the job's scans again.
using Version = std::array<uint8_t, 3>;
constexpr Version kImageVersion{2, 0, 0};
constexpr Version kOldVersion{1, 4, 0};
constexpr int64_t kLastPiece = 1300;
constexpr int64_t kDone = kLastPiece + kDally;

struct ConfirmStep {
    enum Kind { kScan, kAnswer, kExpect, kEnd } kind;
    int64_t ms;
    Version version{};
    std::string expect{};
    uint32_t ifIndex = kLan1;
};
ConfirmStep Scan(int64_t ms) {
    return {ConfirmStep::kScan, ms};
}
ConfirmStep Answer(int64_t ms, Version version, uint32_t ifIndex = kLan1) {
    return {ConfirmStep::kAnswer, ms, version, {}, ifIndex};
}
ConfirmStep Sees(int64_t ms, std::string results) {
    return {ConfirmStep::kExpect, ms, {}, std::move(results)};
}
ConfirmStep Ends(int64_t ms) {
    return {ConfirmStep::kEnd, ms};
}

struct ConfirmCase {
    const char* name;
    std::optional<Version> image;
    std::vector<ConfirmStep> steps;
    std::optional<Version> versionAfter;  // at the end
};

const ConfirmCase kConfirmCases[] = {
    {"BackAtTheImagesVersionIsUpdated",
     kImageVersion,
     {Sees(kDone - 1, "u"), Sees(kDone, "c"), Scan(kDone), Answer(kDone + 10, kImageVersion),
      Sees(kDone + 10, "V")},
     kImageVersion},
    {"AnAnswerAtTheNewVersionInTheDallyTimeConfirmsOnceTheFetchIsDone",
     kImageVersion,
     {Answer(3000, kImageVersion), Sees(kDone - 1, "u"), Sees(kDone, "V")},
     kImageVersion},
    {"AnAnswerBeforeTheEndReplyIsOfTheOldImage",
     kImageVersion,
     {Answer(1200, kImageVersion), Sees(kDone, "c")},
     std::nullopt},
    {"TheOldVersionBeforeARestartIsNoOutcomeYet",
     kImageVersion,
     {Scan(kDone), Answer(kDone + 10, kOldVersion), Scan(kDone + 2000), Scan(kDone + 4000),
      Sees(kDone + 4000, "c"), Answer(kDone + 4010, kImageVersion), Sees(kDone + 4010, "V")},
     kImageVersion},
    {"BackOnAnotherVersionAfterBeingSeenSilentFailed",
     kImageVersion,
     {Scan(kDone), Answer(kDone + 10, kOldVersion), Scan(kDone + 2000), Scan(kDone + 4000),
      Answer(kDone + 4010, kOldVersion), Sees(kDone + 4010, "F")},
     kOldVersion},
    {"SilenceBeforeTheEndReplyDoesNotCount",
     kImageVersion,
     {Scan(1100), Scan(1250), Answer(kDone + 10, kOldVersion), Sees(kDone + 10, "c")},
     std::nullopt},
    {"StillOnAnotherVersion30sAfterItsLastPieceFailed",
     kImageVersion,
     {Answer(kLastPiece + 30000 - 1, kOldVersion), Sees(kLastPiece + 30000 - 1, "c"),
      Answer(kLastPiece + 30000, kOldVersion), Sees(kLastPiece + 30000, "F")},
     kOldVersion},
    {"NeverHeardAgainInTimeIsUnconfirmed",
     kImageVersion,
     {Scan(kDone), Scan(kDone + 2000), Sees(kLastPiece + 120000 - 1, "c"),
      Sees(kLastPiece + 120000, "X"), Answer(kLastPiece + 120001, kImageVersion),
      Sees(kLastPiece + 120001, "X")},
     std::nullopt},
    {"TheServiceEndingLeavesAWaitingModuleUnconfirmed",
     kImageVersion,
     {Ends(kDone + 100), Sees(kDone + 200, "X")},
     std::nullopt},
    {"AnImageWithoutAComparableVersionIsConfirmedByTheAnswerAlone",
     std::nullopt,
     {Answer(kDone + 10, kOldVersion), Sees(kDone + 10, "V")},
     kOldVersion},
    {"TheSameMacOnAnotherInterfaceConfirmsNothing",
     kImageVersion,
     {Answer(kDone + 10, kImageVersion, kLan2), Sees(kDone + 10, "c")},
     std::nullopt},
};

void PrintTo(const ConfirmCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfirmationCase : public testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmationCase, AModuleIsDoneOnceItAnswersAgain) {
    const ConfirmCase& c = GetParam();
    CUpdateTracking tracking;
    tracking.SetImageVersion(c.image);
    const UpdateTarget_tag target = TargetAt(kLan1, kOther, 1);
    tracking.Add(target, true, 0);
    Feed(tracking, WholeFetch(1000, kLan1, kOther, 5000));
    for (const ConfirmStep& step : c.steps) {
        switch (step.kind) {
            case ConfirmStep::kScan:
                tracking.OnTime(step.ms);
                tracking.OnScanSent(kLan1, step.ms);
                break;
            case ConfirmStep::kAnswer:
                tracking.OnTime(step.ms);
                tracking.OnModuleAnswered(step.ifIndex, target.mac, step.version, step.ms);
                break;
            case ConfirmStep::kExpect:
                tracking.OnTime(step.ms);
                EXPECT_EQ(Results(tracking), step.expect) << "at " << step.ms << " ms";
                break;
            case ConfirmStep::kEnd:
                tracking.End(UpdateResult::Interrupted, step.ms);
                break;
        }
    }
    EXPECT_EQ(tracking.Outcome(0).versionAfter, c.versionAfter);
    EXPECT_EQ(tracking.Outcome(0).answerAlone, !c.image && c.versionAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfirmationCase, testing::ValuesIn(kConfirmCases),
                         [](const testing::TestParamInfo<ConfirmCase>& info) {
                             return std::string(info.param.name);
                         });

// A module waiting to be confirmed fetches no more: it holds no place, and its interface is
// scanned until it is heard.
TEST(UpdateTracking, AModuleWithItsWholeImageHoldsNoPlaceAndItsInterfaceIsScanned) {
    CUpdateTracking tracking;
    tracking.SetImageVersion(kImageVersion);
    tracking.Add(TargetAt(kLan1, kOther, 1), true, 0);
    tracking.Add(TargetAt(kLan2, kShared, 2), true, 0);
    Feed(tracking, {Piece(1000, kLan2, kShared, 5000, 40)});
    EXPECT_TRUE(tracking.HoldsAPlace(0)) << "told, not yet fetching";
    EXPECT_TRUE(tracking.InterfacesToScan().empty());
    Feed(tracking, WholeFetch(1000, kLan1, kOther, 5000));
    EXPECT_FALSE(tracking.HoldsAPlace(0)) << "its end reply is out";
    EXPECT_TRUE(tracking.HoldsAPlace(1));
    EXPECT_EQ(tracking.InterfacesToScan(), std::vector<uint32_t>{kLan1});
    tracking.OnTime(kDone);
    EXPECT_EQ(Results(tracking), "cu");
    EXPECT_EQ(tracking.OpenCount(), 2u);
    EXPECT_EQ(tracking.UpdatingCount(), 1u);
    tracking.OnModuleAnswered(kLan1, TargetAt(kLan1, kOther, 1).mac, kImageVersion, kDone + 1);
    EXPECT_EQ(Results(tracking), "Vu");
    EXPECT_TRUE(tracking.InterfacesToScan().empty());
}

}  // namespace
