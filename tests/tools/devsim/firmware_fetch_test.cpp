#include "tools/devsim/firmware_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "firmware/codec/firmware_crc32.h"
#include "firmware/codec/service_client.h"
#include "firmware/codec/service_datagram.h"
#include "tools/testkit/image_builder.h"

namespace {

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A well-formed piece reply of 512 bytes at any offset, as no real image would give forever.
std::array<uint8_t, 523> FullPiece(uint32_t offset) {
    std::array<uint8_t, 523> piece{};
    piece[4] = 516 & 0xFF;
    piece[5] = 516 >> 8;
    piece[6] = 5;
    PutLe32(piece.data() + 7, offset);
    PutLe32(piece.data(), firmwareCrc32(piece.data() + 4, 519));
    return piece;
}

// The real service codec on the other end, with a clock the test moves by hand.
class FetchAgainstService : public ::testing::Test {
protected:
    void LoadImage(size_t firmwareBytes) {
        m_firmware = testkit::SampleFirmware(firmwareBytes);
        std::string info;
        ASSERT_TRUE(LoadFirmwareImageFromBytes(
            testkit::ValidImage({.firmware = m_firmware}).Build(), m_image, info));
    }

    // The service's answer to the fetch's current request.
    std::vector<uint8_t> Answer(const FirmwareFetch& fetch) {
        ++m_requests;
        const auto request = fetch.Request();
        const ServiceAnswer answer =
            AnswerServiceRequest(request.data(), request.size(), &m_image, m_reply);
        return {m_reply.begin(), m_reply.begin() + static_cast<long>(answer.replySize)};
    }

    // Answers every request at once until the fetch stops sending; bounded.
    void RunToEnd(FirmwareFetch& fetch, FetchStep step) {
        for (int turn = 0; turn < 10000 && step.send; ++turn) {
            step = fetch.OnDatagram(Answer(fetch), m_now);
            while (!step.send && fetch.State() != FetchState::kDone &&
                   fetch.State() != FetchState::kFailed) {
                m_now = fetch.Deadline();
                step = fetch.OnTime(m_now);
            }
        }
    }

    FirmwareImage_tag m_image;
    std::vector<uint8_t> m_firmware;
    ServiceReplyBuffer m_reply{};
    int64_t m_now = 1000;
    int m_requests = 0;
};

class WholeFetch : public FetchAgainstService, public ::testing::WithParamInterface<size_t> {};

TEST_P(WholeFetch, ReassemblesTheFirmwareAndStopsAtTheEmptyPiece) {
    LoadImage(GetParam());
    FirmwareFetch fetch({});
    RunToEnd(fetch, fetch.Start(m_now));

    EXPECT_EQ(fetch.State(), FetchState::kDone);
    EXPECT_EQ(fetch.Firmware(), m_firmware);
    EXPECT_EQ(fetch.Header(), testkit::SampleHeaderBlock());
    // The header, one request per piece with data, and the one answered without data.
    EXPECT_EQ(m_requests, static_cast<int>(2 + (GetParam() + 511) / 512));
    EXPECT_EQ(fetch.Retries(), 0u);
    EXPECT_FALSE(fetch.OnTime(m_now + 100000).send) << "a finished fetch asks nothing more";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeFetch, ::testing::Values(0, 1, 511, 512, 1000, 1024, 70001));

TEST_F(FetchAgainstService, AsksAgainAfterALostReplyAndGivesUpAfterItsAttempts) {
    LoadImage(1000);
    FetchSettings settings;
    settings.maxAttempts = 3;
    FirmwareFetch fetch(settings);
    ASSERT_TRUE(fetch.Start(m_now).send);
    const std::vector<uint8_t> first(fetch.Request().begin(), fetch.Request().end());

    EXPECT_FALSE(fetch.OnTime(m_now + 199).send) << "not before the timeout";
    const FetchStep retry = fetch.OnTime(m_now + 200);
    EXPECT_EQ(retry.event, FetchStep::kRetry);
    EXPECT_TRUE(retry.send);
    EXPECT_EQ(std::vector<uint8_t>(fetch.Request().begin(), fetch.Request().end()), first);

    EXPECT_TRUE(fetch.OnTime(m_now + 400).send);
    const FetchStep giveUp = fetch.OnTime(m_now + 600);
    EXPECT_EQ(giveUp.event, FetchStep::kFailed);
    EXPECT_FALSE(giveUp.send);
    EXPECT_EQ(fetch.State(), FetchState::kFailed);
    EXPECT_STREQ(fetch.FailureReason(), "timeout");
    EXPECT_EQ(fetch.Retries(), 2u);
}

TEST_F(FetchAgainstService, ARetryAfterAnAnswerResetsTheAttempts) {
    LoadImage(2000);
    FetchSettings settings;
    settings.maxAttempts = 2;
    FirmwareFetch fetch(settings);
    fetch.Start(m_now);
    ASSERT_TRUE(fetch.OnTime(m_now += 200).send);  // header lost once
    ASSERT_EQ(fetch.OnDatagram(Answer(fetch), m_now).event, FetchStep::kHeaderReceived);
    ASSERT_TRUE(fetch.OnTime(m_now += 200).send) << "the piece request has its own attempts";
    EXPECT_EQ(fetch.OnDatagram(Answer(fetch), m_now).event, FetchStep::kPieceReceived);
}

TEST_F(FetchAgainstService, DropEveryKIgnoresRepliesAndStillFinishes) {
    LoadImage(5000);
    FetchSettings settings;
    settings.dropEvery = 3;
    FirmwareFetch fetch(settings);
    RunToEnd(fetch, fetch.Start(m_now));

    EXPECT_EQ(fetch.State(), FetchState::kDone);
    EXPECT_EQ(fetch.Firmware(), m_firmware);
    EXPECT_GT(fetch.IgnoredReplies(), 0u);
    EXPECT_EQ(fetch.Retries(), fetch.IgnoredReplies()) << "each ignored reply is asked for again";
}

// The reply lost once is asked for again, and only that one.
TEST_F(FetchAgainstService, DropReplyLosesTheFirstReplyThereOnceAndStillFinishes) {
    for (const uint32_t where : {kDropAtTheEnd, 2560u}) {
        SCOPED_TRACE(where);
        LoadImage(3000);
        FetchSettings settings;
        settings.dropReplyAt = where;
        FirmwareFetch fetch(settings);
        RunToEnd(fetch, fetch.Start(m_now));
        EXPECT_EQ(fetch.State(), FetchState::kDone);
        EXPECT_EQ(fetch.Firmware(), m_firmware);
        EXPECT_EQ(fetch.IgnoredReplies(), 1u);
        EXPECT_EQ(fetch.Retries(), 1u);
    }
}

TEST_F(FetchAgainstService, PauseStopsAtItsOffsetAndResumesFromTheModulesOwnOffset) {
    LoadImage(3000);
    FetchSettings settings;
    settings.pauseAt = FetchPause{1024, 500};
    FirmwareFetch fetch(settings);
    FetchStep step = fetch.Start(m_now);
    while (step.send) {
        step = fetch.OnDatagram(Answer(fetch), m_now);
    }
    ASSERT_EQ(step.event, FetchStep::kPaused);
    EXPECT_EQ(fetch.Offset(), 1024u);
    EXPECT_FALSE(fetch.OnTime(m_now + 499).send);

    const FetchStep resumed = fetch.OnTime(m_now += 500);
    EXPECT_EQ(resumed.event, FetchStep::kResumed);
    ASSERT_TRUE(resumed.send);
    const auto expected = EncodePieceRequest(1024);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fetch.Request().begin(),
                           fetch.Request().end()));
    RunToEnd(fetch, resumed);
    EXPECT_EQ(fetch.State(), FetchState::kDone);
    EXPECT_EQ(fetch.Firmware(), m_firmware);
}

TEST_F(FetchAgainstService, RepliesThatAreNotTheOneAskedForChangeNothing) {
    LoadImage(2000);
    FirmwareFetch fetch({});
    fetch.Start(m_now);
    const std::vector<uint8_t> header = Answer(fetch);
    ASSERT_EQ(fetch.OnDatagram(header, m_now).event, FetchStep::kHeaderReceived);
    const std::vector<uint8_t> pieceAt0 = Answer(fetch);
    ASSERT_EQ(fetch.OnDatagram(pieceAt0, m_now).event, FetchStep::kPieceReceived);

    std::vector<uint8_t> corrupted = Answer(fetch);
    corrupted.back() ^= 1;
    std::vector<uint8_t> truncated = Answer(fetch);
    truncated.resize(truncated.size() - 1);
    for (const auto& stray : {header, pieceAt0, corrupted, truncated, std::vector<uint8_t>{}}) {
        const FetchStep step = fetch.OnDatagram(stray, m_now);
        EXPECT_EQ(step.event, FetchStep::kReplyRejected);
        EXPECT_FALSE(step.send);
        EXPECT_EQ(fetch.Offset(), 512u);
    }
    RunToEnd(fetch, {FetchStep::kNothing, true});
    EXPECT_EQ(fetch.Firmware(), m_firmware);
}

TEST_F(FetchAgainstService, AServiceThatNeverEndsIsCutOff) {
    FirmwareFetch fetch({});
    FetchStep step = fetch.Start(m_now);
    LoadImage(0);
    step = fetch.OnDatagram(Answer(fetch), m_now);  // a real header block
    // Then every piece request is answered with 512 bytes, whatever the offset.
    for (int turn = 0; turn < 5000 && step.send; ++turn) {
        step = fetch.OnDatagram(FullPiece(fetch.Offset()), m_now);
    }
    EXPECT_EQ(fetch.State(), FetchState::kFailed);
    EXPECT_STREQ(fetch.FailureReason(), "too-large");
    EXPECT_EQ(fetch.Offset(), FirmwareFetch::kMaxFirmwareBytes);
}

}  // namespace
