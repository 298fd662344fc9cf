#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "protocol/codec/frame.h"
#include "protocol/codec/reply_encoder.h"
#include "tests/protocol/codec/sample_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Ascii(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

uint16_t Crc16Of(const Bytes& bytes) {
    return Crc16(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(Crc16, MatchesTheCatalogueValues) {
    EXPECT_EQ(Crc16Of(Ascii("123456789")), 0xBB3D);
    EXPECT_EQ(Crc16Of(Ascii("abc")), 0x9738);
    EXPECT_EQ(Crc16Of(Bytes{0x00}), 0x0000);
    EXPECT_EQ(Crc16Of(Bytes{0xFF}), 0x4040);
}

TEST(Crc16, LengthOfZeroOrLessGivesZero) {
    const Bytes data = Ascii("123456789");
    EXPECT_EQ(Crc16(data.data(), 0), 0);
    EXPECT_EQ(Crc16(data.data(), -1), 0);
}

TEST(ScrambleFrame, SeedOneGivesTheKnownKeystream) {
    Bytes frame{1, 0, 0, 0, 0, 0, 0, 0};
    ScrambleFrame(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(frame, (Bytes{1, 0, 0, 0, 0x21, 0x01, 0xC5, 0x4F}));
}

TEST(ScrambleFrame, SeedZeroLeavesTheFrameClear) {
    Bytes frame{0, 0, 0, 0, 9, 8, 7, 6, 5};
    const Bytes clear = frame;
    ScrambleFrame(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(frame, clear);
}

TEST(ScrambleFrame, AppliedTwiceRestoresTheFrame) {
    for (uint32_t seed : {1u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        Bytes frame = EncodeReply(SampleDevice(), seed);
        const Bytes sealed = frame;
        ScrambleFrame(frame.data(), static_cast<int>(frame.size()));
        EXPECT_NE(frame, sealed);
        ScrambleFrame(frame.data(), static_cast<int>(frame.size()));
        EXPECT_EQ(frame, sealed) << "seed " << seed;
    }
}

TEST(ScrambleFrame, FourBytesOrFewerAreLeftAlone) {
    Bytes frame{1, 0, 0, 0, 0xAA};
    ScrambleFrame(frame.data(), 4);
    ScrambleFrame(frame.data(), 0);
    ScrambleFrame(frame.data(), -3);
    EXPECT_EQ(frame, (Bytes{1, 0, 0, 0, 0xAA}));
}

TEST(SealRequestFrame, DrawsTheSeedThenTheTailAndChecksumsTheClearBody) {
    Bytes frame{0, 0, 0, 0, 0, 0, 0x23, 0x01, 0xAB, 0, 0, 0, 0, 0};
    int calls = 0;
    const RandomSource random = [&calls] { return ++calls == 1 ? 0x04030201u : 0x0D0C0B0Au; };
    SealRequestFrame(frame.data(), frame.size(), random);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{1, 2, 3, 4}));
    ASSERT_TRUE(OpenIncomingFrame(frame.data(), frame.size()));
    const Bytes clearBody{0x23, 0x01, 0xAB, 0, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(Bytes(frame.begin() + 6, frame.end()), clearBody);
    const uint16_t crc = Crc16Of(clearBody);
    EXPECT_EQ(frame[4], crc & 0xFF);
    EXPECT_EQ(frame[5], crc >> 8);
}

TEST(OpenIncomingFrame, SevenByteFrameWithACorrectChecksumPasses) {
    Bytes frame = ReplyBuilder().Raw(Bytes{0x42}).Seal(0x01020304);
    ASSERT_EQ(frame.size(), 7u);
    EXPECT_TRUE(OpenIncomingFrame(frame.data(), frame.size()));
    EXPECT_EQ(frame[6], 0x42);
}

// The checksum of an empty body is 0, which seed 1 scrambles to 0x21 0x01: only the length check
// keeps this one out, and it must do so before touching the buffer.
TEST(OpenIncomingFrame, SixBytesAreDroppedUntouched) {
    Bytes frame{1, 0, 0, 0, 0x21, 0x01};
    const Bytes received = frame;
    EXPECT_FALSE(OpenIncomingFrame(frame.data(), frame.size()));
    EXPECT_EQ(frame, received);
}

TEST(OpenIncomingFrame, WrongChecksumFails) {
    Bytes frame = ReplyBuilder().Raw(Bytes{1, 2, 3}).Seal(77, ReplyBuilder::Checksum::kWrong);
    EXPECT_FALSE(OpenIncomingFrame(frame.data(), frame.size()));
}

class SingleByteChange : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SingleByteChange, AnywhereAfterTheSeedFailsTheCheck) {
    const Bytes sealed = EncodeReply(SampleDevice(), GetParam());
    {
        Bytes intact = sealed;
        ASSERT_TRUE(OpenIncomingFrame(intact.data(), intact.size()));
    }
    for (size_t position = 4; position < sealed.size(); ++position) {
        for (unsigned change = 1; change < 256; ++change) {
            Bytes frame = sealed;
            frame[position] ^= static_cast<uint8_t>(change);
            ASSERT_FALSE(OpenIncomingFrame(frame.data(), frame.size()))
                << "position " << position << " xor " << change;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SingleByteChange,
                         ::testing::Values(0u, 1u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu));

TEST(SystemRandom, GivesFreshValues) {
    std::vector<uint32_t> values;
    for (int i = 0; i < 4; ++i) {
        values.push_back(SystemRandom());
    }
    EXPECT_NE(std::count(values.begin(), values.end(), values.front()), 4);
}

}  // namespace
