#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "protocol/codec/commands.h"
#include "tests/protocol/codec/sample_device.h"
#include "tests/protocol/codec/sequence_random.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSeed = 0x11223344;
constexpr uint32_t kTail = 0xA1B2C3D4;
const Bytes kSeedBytes{0x44, 0x33, 0x22, 0x11};
const Bytes kTailBytes{0xD4, 0xC3, 0xB2, 0xA1};

// The command as a device reads it: unscrambled, its checksum verified.
template <size_t N>
Bytes Opened(std::array<uint8_t, N> frame) {
    EXPECT_TRUE(OpenIncomingFrame(frame.data(), frame.size()));
    return Bytes(frame.begin(), frame.end());
}

Bytes Range(const Bytes& frame, size_t from, size_t to) {
    return Bytes(frame.begin() + from, frame.begin() + to);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(ScanRequest, ZeroSeedAndTailIsTwelveZeroBytes) {
    const auto frame = EncodeScanRequest(Sequence({0, 0}));
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), Bytes(12, 0));
}

TEST(ScanRequest, SeedTravelsInClearAndTheRestScrambled) {
    const auto frame = EncodeScanRequest(Sequence({1, 0}));
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 8), (Bytes{1, 0, 0, 0, 0x21, 0x01, 0xC5, 0x4F}));
}

TEST(ScanRequest, Layout) {
    const Bytes frame = Opened(EncodeScanRequest(Sequence({kSeed, kTail})));
    ASSERT_EQ(frame.size(), 12u);
    EXPECT_EQ(Range(frame, 0, 4), kSeedBytes);
    EXPECT_EQ(Range(frame, 6, 12), Concat({{0x00, 0x00}, kTailBytes}));
}

TEST(ScanRequest, TwoRequestsDifferOnTheWire) {
    EXPECT_NE(EncodeScanRequest(SystemRandom), EncodeScanRequest(SystemRandom));
}

TEST(SetNetwork, Layout) {
    DeviceInfo_tag device = SampleDevice();
    device.socket = reinterpret_cast<CDeviceSocket*>(0x1000);
    const Bytes frame = Opened(EncodeSetNetwork(device, Sequence({kSeed, kTail})));
    ASSERT_EQ(frame.size(), 47u);
    EXPECT_EQ(Range(frame, 0, 4), kSeedBytes);
    const Bytes body = Concat({
        {0x23, 0x01},                          // 6: command code
        {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},  // 8: mac
        {0x01},                                // 14: ipMode
        {192, 168, 1, 200},                    // 15: ip
        {255, 255, 255, 0},                    // 19: mask
        {192, 168, 1, 1},                      // 23: gateway
        Bytes{'P', 'r', 'e', 's', 's', '-', 'L', 'i', 'n', 'e', '-', '0', '7', '-', 'A',
              'B'},  // 27
        kTailBytes,  // 43
    });
    EXPECT_EQ(Range(frame, 6, 47), body);
}

// The name goes out as the record holds it, bytes after a zero included.
TEST(SetNetwork, CarriesTheFirstSixteenNameBytesAsTheyAre) {
    DeviceInfo_tag device = SampleDevice();
    device.name = {'a', 'b', 0, 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'q', 0};
    const Bytes frame = Opened(EncodeSetNetwork(device, Sequence({kSeed, kTail})));
    EXPECT_EQ(Range(frame, 27, 43),
              (Bytes{'a', 'b', 0, 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'q'}));
}

TEST(UpdateOne, Layout) {
    const Bytes frame = Opened(EncodeUpdateOne(SampleDevice(), 55357, Sequence({kSeed, kTail})));
    ASSERT_EQ(frame.size(), 32u);
    EXPECT_EQ(Range(frame, 0, 4), kSeedBytes);
    const Bytes body = Concat({
        {0x14, 0x02},                          // 6: command code
        {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},  // 8: mac
        {192, 168, 1, 200},                    // 14: ip
        {255, 255, 255, 0},                    // 18: mask
        {192, 168, 1, 1},                      // 22: gateway
        {0x3D, 0xD8},                          // 26: port 55357
        kTailBytes,                            // 28
    });
    EXPECT_EQ(Range(frame, 6, 32), body);
}

struct UpdateAllCase {
    const char* name;
    Bytes version;
    Bytes model;
    Bytes expectedVersionAndModel;  // offsets 10..20
};

class UpdateAll : public ::testing::TestWithParam<UpdateAllCase> {};

TEST_P(UpdateAll, Layout) {
    const UpdateAllCase& c = GetParam();
    const Bytes frame =
        Opened(EncodeUpdateAll(0x1234, c.version, c.model, Sequence({kSeed, kTail})));
    ASSERT_EQ(frame.size(), 33u);
    EXPECT_EQ(Range(frame, 0, 4), kSeedBytes);
    EXPECT_EQ(Range(frame, 6, 10), (Bytes{0x15, 0x03, 0x34, 0x12}));
    EXPECT_EQ(Range(frame, 10, 21), c.expectedVersionAndModel);
    EXPECT_EQ(Range(frame, 21, 29), Bytes(8, 0));
    EXPECT_EQ(Range(frame, 29, 33), kTailBytes);
}

INSTANTIATE_TEST_SUITE_P(
    VersionAndModel, UpdateAll,
    ::testing::Values(
        UpdateAllCase{"both_fit",
                      {1, 2, 10},
                      {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
                      {1, 2, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        UpdateAllCase{
            "four_byte_version_left_out", {1, 2, 3, 4}, {'M'}, {0, 0, 0, 'M', 0, 0, 0, 0, 0, 0, 0}},
        UpdateAllCase{"nine_byte_model_left_out",
                      {4, 5, 6},
                      Bytes(9, 'M'),
                      {4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        UpdateAllCase{"five_byte_model_then_zeros",
                      {4, 5, 6},
                      {'V', 'M', '-', '2', '0'},
                      {4, 5, 6, 'V', 'M', '-', '2', '0', 0, 0, 0}},
        UpdateAllCase{"short_version_then_zero", {7, 8}, {}, {7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        UpdateAllCase{"neither", {}, {}, Bytes(11, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
