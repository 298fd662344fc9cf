#include <gtest/gtest.h>

#include <vector>

#include "protocol/codec/device_info_text.h"
#include "protocol/codec/reply_decoder.h"
#include "protocol/codec/reply_elements.h"
#include "protocol/codec/reply_encoder.h"
#include "tests/protocol/codec/reply_cases.h"
#include "tests/protocol/codec/sample_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes from a heap buffer of exactly the datagram's size, so a sanitizer build catches any read
// past it.
std::optional<DeviceInfo_tag> Decode(Bytes datagram) {
    return DecodeReply(datagram.data(), datagram.size());
}

class DecodeReplyCase : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DecodeReplyCase, GivesTheExpectedRecord) {
    const ReplyCase& c = GetParam();
    for (uint32_t seed : {0u, 0x9E3779B9u}) {
        EXPECT_EQ(Decode(c.reply.Seal(seed)), c.expected) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, DecodeReplyCase, ::testing::ValuesIn(ReplyCases()),
                         [](const auto& info) { return info.param.name; });

TEST(DecodeReply, WrongChecksumGivesNoRecord) {
    ReplyBuilder reply;
    AddRequired(reply).Terminator();
    EXPECT_TRUE(Decode(reply.Seal(5)));
    EXPECT_FALSE(Decode(reply.Seal(5, ReplyBuilder::Checksum::kWrong)));
}

TEST(DecodeReply, SevenByteFrameGivesNoRecord) {
    EXPECT_FALSE(Decode(ReplyBuilder().Raw(Bytes{0x01}).Seal(3)));
    EXPECT_FALSE(Decode(ReplyBuilder().Raw(Bytes{0x00}).Seal(3)));
}

// Every prefix of a reply, sealed again, so that the walk meets the end of the datagram at every
// byte: a record only once the name element fits whole, and never a field from a cut element.
TEST(DecodeReply, EveryCutOfAReplyStopsAtTheLastWholeElement) {
    const DeviceInfo_tag device = SampleDevice();
    ReplyBuilder reply;
    AddRequired(reply).Element(ELEM_VERSION, device.version);
    const Bytes clear = reply.Clear();
    const size_t requiredEnd = clear.size() - (2 + kVersionDataSize);
    for (size_t size = 0; size <= clear.size(); ++size) {
        ReplyBuilder cut;
        cut.Raw(Bytes(clear.begin() + 6, clear.begin() + std::max<size_t>(size, 6)));
        Bytes datagram = cut.Seal(0x0F0F0F0F);
        datagram.resize(size);  // shorter than 6: nothing sealed is left
        std::optional<DeviceInfo_tag> expected;
        if (size == clear.size()) {
            expected = RequiredOnly();
            expected->version = device.version;
        } else if (size >= requiredEnd) {
            expected = RequiredOnly();
        }
        EXPECT_EQ(Decode(datagram), expected) << "size " << size;
    }
}

TEST(DecodeReply, RoundTripsEveryFieldOfARecord) {
    DeviceInfo_tag device = SampleDevice();
    device.name = Text("\xC4\xA3\xBF\xE9 16 bytes!!");
    EXPECT_EQ(Decode(EncodeReply(device, 0xCAFEF00D)), device);
    device.ipMode = 0;
    device.model = Text("ABCDEFGHIJKLMNOP");
    device.version = {255, 0, 7};
    EXPECT_EQ(Decode(EncodeReply(device, 0)), device);
}

TEST(DecodeReply, SocketIsNotCarried) {
    DeviceInfo_tag device = SampleDevice();
    device.socket = reinterpret_cast<CDeviceSocket*>(0x1000);
    const auto decoded = Decode(EncodeReply(device, 1));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->socket, nullptr);
}

TEST(DeviceRecord, BytesAfterTheNameTerminatorTakePartInEquality) {
    DeviceInfo_tag a = SampleDevice();
    a.name = {'A', 'B', 0, 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DeviceInfo_tag b = a;
    b.name[3] = 'Y';
    const auto decodedA = Decode(EncodeReply(a, 2));
    const auto decodedB = Decode(EncodeReply(b, 2));
    ASSERT_TRUE(decodedA && decodedB);
    EXPECT_EQ(TextField(decodedA->name), TextField(decodedB->name));
    EXPECT_NE(*decodedA, *decodedB);
    EXPECT_TRUE(SameDevice(*decodedA, *decodedB));
}

TEST(DeviceRecord, SameMacOnTwoSocketsIsTwoDevices) {
    const Bytes reply = EncodeReply(SampleDevice(), 9);
    auto first = Decode(reply);
    auto second = Decode(reply);
    ASSERT_TRUE(first && second);
    first->socket = reinterpret_cast<CDeviceSocket*>(0x1000);
    second->socket = reinterpret_cast<CDeviceSocket*>(0x2000);
    EXPECT_FALSE(SameDevice(*first, *second));
    EXPECT_NE(*first, *second);
    second->socket = first->socket;
    EXPECT_EQ(*first, *second);
}

}  // namespace
