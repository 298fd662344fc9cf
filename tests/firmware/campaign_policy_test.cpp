// Who a campaign tells, in which order, and whom its service answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "firmware/requester_filter.h"
#include "firmware/update_campaign.h"
#include "firmware/wave_schedule.h"
#include "firmware/who_is_told.h"
#include "tools/testkit/image_builder.h"

namespace {

using Version = std::array<uint8_t, 3>;

TEST(VersionStanding, ComparesMajorMinorPatchAsUnsignedNumbers) {
    struct Case {
        Version module;
        VersionStanding standing;
    };
    const Version image{2, 10, 5};
    const Case cases[] = {
        {{2, 10, 5}, VersionStanding::Current}, {{2, 10, 4}, VersionStanding::Older},
        {{2, 9, 200}, VersionStanding::Older},  {{1, 255, 255}, VersionStanding::Older},
        {{2, 10, 6}, VersionStanding::Newer},   {{2, 11, 0}, VersionStanding::Newer},
        {{200, 0, 0}, VersionStanding::Newer},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StandingOf(c.module, image), c.standing)
            << int(c.module[0]) << '.' << int(c.module[1]) << '.' << int(c.module[2]);
    }
}

TEST(VersionStanding, OnlyOlderModulesAreToldUnlessTheRulesSay) {
    struct Case {
        VersionRules rules;
        bool older, current, newer;
    };
    const Case cases[] = {
        {{}, true, false, false},
        {{.reinstall = true}, true, true, false},
        {{.allowDowngrade = true}, true, false, true},
        {{.reinstall = true, .allowDowngrade = true}, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTold(VersionStanding::Older, c.rules), c.older);
        EXPECT_EQ(IsTold(VersionStanding::Current, c.rules), c.current);
        EXPECT_EQ(IsTold(VersionStanding::Newer, c.rules), c.newer);
    }
}

TEST(VersionStanding, AnImageVersionIsThreeBytesOrNone) {
    const auto versionOf = [](std::vector<uint8_t> payload) {
        testkit::ImageContents contents;
        contents.firmware = testkit::SampleFirmware(10);
        auto builder = testkit::ValidImage(contents).Section(testkit::kVersionSection, payload);
        FirmwareImage_tag image;
        std::string info;
        EXPECT_TRUE(LoadFirmwareImageFromBytes(builder.Build(), image, info));
        return ImageVersion(image);
    };
    EXPECT_EQ(versionOf({3, 4, 5}), (Version{3, 4, 5}));
    EXPECT_EQ(versionOf({3, 4}), std::nullopt);
    EXPECT_EQ(versionOf({3, 4, 5, 6}), std::nullopt);
}

using State = CWaveSchedule::State;

WaveLimits Limits(size_t maxParallel, uint32_t retries = 0, std::optional<FailLimit> maxFail = {}) {
    WaveLimits limits;
    limits.maxParallel = maxParallel;
    limits.retries = retries;
    limits.failLimited = maxFail.has_value();
    limits.maxFail = maxFail.value_or(FailLimit{});
    return limits;
}

TEST(WaveSchedule, NeverMoreThanMaxParallelFetchAndTheNextFollowsAsOneEnds) {
    CWaveSchedule waves(5, Limits(2));
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(waves.TakeToTell().empty()) << "two are fetching";
    waves.OnEnded(1, true);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{2}));
    waves.OnEnded(0, true);
    waves.OnEnded(2, true);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{3, 4}));
    waves.OnEnded(3, true);
    waves.OnEnded(4, true);
    EXPECT_TRUE(waves.Finished());
    EXPECT_EQ(waves.StateOf(4), State::Succeeded);
}

// Modules of one address told one at a time: the next may fetch from the port the one before
// it closed, still in that fetch's dally time. Its place frees once its own image is fetched.
TEST(WaveSchedule, AModuleOnThePortOfTheOneBeforeItHoldsItsPlaceUntilItsOwnFetchEnds) {
    constexpr uint32_t kShared = 0x0101A8C0;
    std::vector<DeviceInfo_tag> records(3);
    for (uint8_t i = 0; i < records.size(); ++i) {
        records[i].ip = kShared;
        records[i].mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(i + 1)};
    }
    std::vector<uint8_t> told;
    const CUpdateCampaign::Tellers tell{[&](const DeviceInfo_tag& r) { told.push_back(r.mac[5]); },
                                        [] { FAIL() << "waves tell one by one"; },
                                        {}};
    CampaignRules rules;
    rules.waves = Limits(1);
    CUpdateTracking tracking({.confirm = false});
    CUpdateCampaign campaign;
    const auto ask = [&](int64_t ms, FetchEventKind kind, uint32_t percent) {
        const FetchEvent event{0, kShared, 5001, kind, percent};
        tracking.OnFetchEvents({&event, 1}, ms);
        campaign.Advance(tracking, ms, tell);
    };
    campaign.Begin(records, {true, true, true}, std::nullopt, rules, tracking, 0, tell);
    ask(1000, FetchEventKind::Header, 0);
    ask(1100, FetchEventKind::Piece, 100);
    EXPECT_EQ(told, (std::vector<uint8_t>{1, 2}));
    ask(1500, FetchEventKind::Header, 0);
    ask(1600, FetchEventKind::Piece, 40);
    EXPECT_EQ(told, (std::vector<uint8_t>{1, 2})) << "the second is fetching";
    ask(1700, FetchEventKind::Piece, 100);
    EXPECT_EQ(told, (std::vector<uint8_t>{1, 2, 3}));
    ask(1800, FetchEventKind::Header, 0);
    ask(1900, FetchEventKind::Piece, 100);
    tracking.OnTime(1900 + CUpdateTracking::Timeouts{}.dallyMs);
    for (size_t target = 0; target < records.size(); ++target) {
        EXPECT_EQ(tracking.Outcome(target).result, UpdateResult::Fetched) << target;
    }
}

TEST(WaveSchedule, WithoutLimitsEveryModuleIsToldAtOnce) {
    CWaveSchedule waves(3, Limits(0));
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0, 1, 2}));
    waves.OnEnded(0, false);
    waves.OnEnded(1, false);
    waves.OnEnded(2, true);
    EXPECT_TRUE(waves.Finished());
    EXPECT_EQ(waves.StateOf(0), State::Failed);
    EXPECT_EQ(waves.Attempts(0), 1u);
}

TEST(WaveSchedule, MaxFailStopsTellingAndTheUntoldAreSkipped) {
    CWaveSchedule waves(6, Limits(2, 0, FailLimit{2, false}));
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0, 1}));
    waves.OnEnded(0, false);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{2}));
    waves.OnEnded(2, false);  // the second failure
    EXPECT_TRUE(waves.Stopped());
    EXPECT_TRUE(waves.TakeToTell().empty());
    EXPECT_FALSE(waves.Finished()) << "module 1 is still fetching";
    waves.OnEnded(1, true);
    EXPECT_TRUE(waves.Finished());
    const std::vector<State> expected = {State::Failed,  State::Succeeded, State::Failed,
                                         State::Skipped, State::Skipped,   State::Skipped};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(waves.StateOf(i), expected[i]) << i;
        EXPECT_EQ(waves.Attempts(i), i < 3 ? 1u : 0u) << i;
    }
}

TEST(WaveSchedule, AFailedModuleIsRetriedAtTheBackUntilItsAttemptsAreSpent) {
    CWaveSchedule waves(3, Limits(1, 2));
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0}));
    waves.OnEnded(0, false);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{1}));
    waves.OnEnded(1, true);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{2}));
    waves.OnEnded(2, true);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0})) << "the retry";
    waves.OnEnded(0, false);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0}));
    waves.OnEnded(0, false);
    EXPECT_TRUE(waves.TakeToTell().empty()) << "three attempts: the first and two retries";
    EXPECT_TRUE(waves.Finished());
    EXPECT_EQ(waves.Attempts(0), 3u);
    EXPECT_EQ(waves.StateOf(0), State::Failed);
}

// A module that succeeds on a retry never counts toward the limit; one waiting for its retry
// when the campaign stops keeps its failure instead of passing for untold.
TEST(WaveSchedule, OnlyFinalFailuresCountAndAStopLeavesPendingRetriesFailed) {
    CWaveSchedule waves(
        4, {.maxParallel = 2, .failLimited = true, .maxFail = {1, false}, .retries = 1});
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{0, 1}));
    waves.OnEnded(0, false);
    EXPECT_FALSE(waves.Stopped());
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{2}));
    waves.OnEnded(1, false);
    waves.OnEnded(2, false);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{3, 0}));
    waves.OnEnded(0, true);
    EXPECT_EQ(waves.TakeToTell(), (std::vector<size_t>{1}));
    waves.OnEnded(1, false);  // out of attempts: the one failure allowed
    EXPECT_TRUE(waves.Stopped());
    waves.OnEnded(3, true);
    EXPECT_TRUE(waves.Finished());
    EXPECT_EQ(waves.StateOf(0), State::Succeeded);
    EXPECT_EQ(waves.StateOf(1), State::Failed);
    EXPECT_EQ(waves.StateOf(2), State::Failed) << "its retry never came";
    EXPECT_EQ(waves.Attempts(2), 1u);
}

TEST(FailLimit, AShareRoundsUpAndIsAtLeastOne) {
    struct Case {
        FailLimit limit;
        size_t targets;
        size_t threshold;
    };
    const Case cases[] = {
        {{3, false}, 100, 3}, {{10, true}, 25, 3}, {{10, true}, 20, 2},
        {{1, true}, 10, 1},   {{100, true}, 7, 7}, {{5, true}, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.limit.Threshold(c.targets), c.threshold)
            << c.limit.value << (c.limit.percent ? "%" : "") << " of " << c.targets;
    }
}

TEST(FailLimit, IsACountOrAShare) {
    struct Case {
        const char* text;
        bool valid;
        FailLimit limit;
    };
    const Case cases[] = {
        {"3", true, {3, false}}, {"10%", true, {10, true}}, {"100%", true, {100, true}},
        {"1%", true, {1, true}}, {"0", false, {}},          {"0%", false, {}},
        {"101%", false, {}},     {"-1", false, {}},         {"+2", false, {}},
        {"%", false, {}},        {"5 %", false, {}},        {"", false, {}},
        {"2x", false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<FailLimit> limit = ParseFailLimit(c.text);
        ASSERT_EQ(limit.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(limit->value, c.limit.value) << c.text;
            EXPECT_EQ(limit->percent, c.limit.percent) << c.text;
        }
    }
}

constexpr uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} | uint32_t{b} << 8 | uint32_t{c} << 16 | uint32_t{d} << 24;
}

TEST(RequesterFilter, AnswersTargetsOnTheirInterfaceAndTheNetworksAllowed) {
    CRequesterFilter everyone;
    EXPECT_TRUE(everyone.AnswersEveryone());
    EXPECT_TRUE(everyone.Allows(7, Ip(203, 0, 113, 9)));

    CRequesterFilter filter;
    filter.AllowTarget(3, Ip(10, 0, 0, 5));
    filter.AllowNetwork(Ip(192, 168, 4, 0), 22);
    struct Case {
        uint32_t ifIndex;
        uint32_t ip;
        bool allowed;
    };
    const Case cases[] = {
        {3, Ip(10, 0, 0, 5), true},
        {4, Ip(10, 0, 0, 5), false},  // the same address on another interface
        {0, Ip(10, 0, 0, 5), true},   // arrival interface unknown
        {3, Ip(10, 0, 0, 6), false},
        {9, Ip(192, 168, 7, 255), true},
        {9, Ip(192, 168, 8, 0), false},
        {9, Ip(192, 168, 3, 255), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter.Allows(c.ifIndex, c.ip), c.allowed)
            << c.ifIndex << " " << std::hex << c.ip;
    }
    CRequesterFilter all;
    all.AllowNetwork(Ip(1, 2, 3, 4), 0);
    EXPECT_TRUE(all.Allows(1, Ip(203, 0, 113, 9)));
    CRequesterFilter one;
    one.AllowNetwork(Ip(10, 1, 1, 1), 32);
    EXPECT_TRUE(one.Allows(1, Ip(10, 1, 1, 1)));
    EXPECT_FALSE(one.Allows(1, Ip(10, 1, 1, 2)));
}

}  // namespace

// The canary goes first, all of it at once; the rest wait until every one of it is updated and
// the hold is over, and are never told when one of it is not.
TEST(Canary, TheRestWaitForTheCanaryAndTheHoldOrAreSkippedWhenItFails) {
    for (const bool canaryUpdates : {true, false}) {
        std::vector<DeviceInfo_tag> records(5);
        for (uint8_t i = 0; i < records.size(); ++i) {
            records[i].ip = 0x0A00A8C0 + (uint32_t{i} << 24);
            records[i].mac = {0x02, 0, 0, 0, 0, i};
        }
        std::vector<uint8_t> told;
        const CUpdateCampaign::Tellers tell{
            [&](const DeviceInfo_tag& r) { told.push_back(r.mac[5]); },
            [] { FAIL() << "a canary tells one by one"; },
            {}};
        CampaignRules rules;
        rules.waves = Limits(1);
        rules.canary = 2;
        rules.holdMs = 10000;
        CUpdateTracking tracking({.confirm = false});
        CUpdateCampaign campaign;
        const auto fetch = [&](uint8_t module, int64_t ms, uint32_t percent) {
            const FetchEvent event{0, records[module].ip, 5001,
                                   percent == 0 ? FetchEventKind::Header : FetchEventKind::Piece,
                                   percent};
            tracking.OnFetchEvents({&event, 1}, ms);
            campaign.Advance(tracking, ms, tell);
        };
        const auto at = [&](int64_t ms) {
            tracking.OnTime(ms);
            campaign.Advance(tracking, ms, tell);
        };
        campaign.Begin(records, std::vector<bool>(5, true), std::nullopt, rules, tracking, 0, tell);
        EXPECT_EQ(told, (std::vector<uint8_t>{0, 1})) << "the canary at once, whatever the waves";
        fetch(0, 1000, 0);
        fetch(1, 1000, 0);
        fetch(0, 2000, 100);
        fetch(1, 2000, canaryUpdates ? 100 : 40);
        const int64_t updated = 2000 + CUpdateTracking::Timeouts{}.dallyMs;
        at(updated);
        at(updated + rules.holdMs - 1);
        EXPECT_EQ(told, (std::vector<uint8_t>{0, 1})) << "held";
        if (canaryUpdates) {
            at(updated + rules.holdMs);
            EXPECT_EQ(told, (std::vector<uint8_t>{0, 1, 2})) << "then the waves of one";
            EXPECT_FALSE(campaign.CanaryFailed());
            continue;
        }
        at(2000 + CUpdateTracking::Timeouts{}.stallMs + 1);
        EXPECT_EQ(told, (std::vector<uint8_t>{0, 1}));
        EXPECT_TRUE(campaign.CanaryFailed());
        ASSERT_EQ(tracking.Count(), records.size()) << "every module has its outcome";
        for (size_t target = 2; target < tracking.Count(); ++target) {
            EXPECT_EQ(tracking.Outcome(target).result, UpdateResult::Skipped) << target;
        }
    }
}

// --check and the run ask the one rule: every module of a mixed plant is told, or left alone for
// the same reason, whichever asks; one told waits for its wave rather than being left alone.
TEST(WhoIsTold, TheCheckAndTheRunTellTheSameModulesForTheSameReasons) {
    testkit::ImageContents contents;
    contents.firmware = testkit::SampleFirmware(10);
    contents.version = {2, 0, 0};
    contents.applicableModel = "VM100";
    FirmwareImage_tag image;
    std::string info;
    ASSERT_TRUE(LoadFirmwareImageFromBytes(testkit::ValidImage(contents).Build(), image, info));
    struct Row {
        Version version;
        const char* model;
        std::optional<UpdateResult> alone;
    };
    const Row plant[] = {
        {{1, 9, 9}, "VM100", std::nullopt},
        {{2, 0, 0}, "VM100", UpdateResult::Current},
        {{2, 0, 1}, "VM100", UpdateResult::Newer},
        {{1, 0, 0}, "VM200", UpdateResult::NotApplicable},
        {{0, 1, 0}, "VM100", std::nullopt},
    };
    std::vector<DeviceInfo_tag> records;
    std::vector<bool> waitedFor;
    for (uint8_t i = 0; i < std::size(plant); ++i) {
        DeviceInfo_tag record;
        record.ip = 0x0A00A8C0 + (uint32_t{i} << 24);
        record.mac = {0x02, 0, 0, 0, 0, i};
        record.version = plant[i].version;
        std::copy_n(plant[i].model, std::strlen(plant[i].model), record.model.begin());
        records.push_back(record);
        waitedFor.push_back(WaitsForRecord(image, record, false));
    }
    CampaignRules rules;
    rules.waves = Limits(1);
    std::vector<uint8_t> told;
    const CUpdateCampaign::Tellers tell{[&](const DeviceInfo_tag& r) { told.push_back(r.mac[5]); },
                                        [] { FAIL() << "some are left alone: one by one"; },
                                        {}};
    CUpdateTracking tracking;
    CUpdateCampaign campaign;
    campaign.Begin(records, waitedFor, ImageVersion(image), rules, tracking, 0, tell);
    EXPECT_EQ(told, std::vector<uint8_t>{0}) << "the first wave";

    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const auto checked = WhyNotTold(records[i], image, false, rules.versions);
        EXPECT_EQ(checked, plant[i].alone);
        std::optional<UpdateResult> run;  // as the run entered it, if it did
        for (size_t target = 0; target < tracking.Count(); ++target) {
            if (tracking.Target(target).mac == records[i].mac) {
                run = tracking.Outcome(target).result;
            }
        }
        if (checked) {
            EXPECT_EQ(run, checked) << "left alone for the same reason";
        } else {
            EXPECT_TRUE(!run || *run == UpdateResult::Updating) << "told now or in a later wave";
        }
    }
}
