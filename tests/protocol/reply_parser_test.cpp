#include <gtest/gtest.h>

#include "protocol/codec/reply_encoder.h"
#include "protocol/reply_parser.h"
#include "tests/protocol/device_socket_fixture.h"
#include "tests/protocol/recording_sink.h"

namespace {

CDeviceSocket* const kSocket = reinterpret_cast<CDeviceSocket*>(0x1000);

TEST(ParseReply, AWholeReplyReachesTheSinkTiedToTheGivenSocket) {
    RecordingSink sink;
    const DeviceInfo_tag device = SampleDevice(42);
    std::vector<uint8_t> reply = EncodeReply(device, 0x12345678);
    EXPECT_EQ(ParseReply(reply.data(), static_cast<int>(reply.size()), kSocket), ReplyFault::kNone);
    ASSERT_EQ(sink.devices.size(), 1u);
    DeviceInfo_tag expected = device;
    expected.socket = kSocket;
    EXPECT_EQ(sink.devices[0], expected);
}

TEST(ParseReply, BadFramesIncompleteRepliesAndEmptyCountsReachNothing) {
    RecordingSink sink;
    const DeviceInfo_tag device = SampleDevice(1);
    std::vector<uint8_t> badChecksum = ReplyBuilder()
                                           .Element(0, device.mac)
                                           .Element(1, std::vector<uint8_t>(13, 1))
                                           .Element(2, std::vector<uint8_t>(16, 'A'))
                                           .Seal(7, ReplyBuilder::Checksum::kWrong);
    std::vector<uint8_t> noName =
        ReplyBuilder().Element(0, device.mac).Element(1, std::vector<uint8_t>(13, 1)).Seal(7);
    std::vector<uint8_t> whole = EncodeReply(device, 9);
    EXPECT_EQ(ParseReply(badChecksum.data(), static_cast<int>(badChecksum.size()), kSocket),
              ReplyFault::kBadChecksum);
    EXPECT_EQ(ParseReply(noName.data(), static_cast<int>(noName.size()), kSocket),
              ReplyFault::kIncomplete);
    EXPECT_EQ(ParseReply(whole.data(), 6, kSocket), ReplyFault::kTooShort);
    EXPECT_EQ(ParseReply(whole.data(), 0, kSocket), ReplyFault::kTooShort);
    EXPECT_EQ(ParseReply(whole.data(), -1, kSocket), ReplyFault::kTooShort);
    EXPECT_EQ(ParseReply(nullptr, 40, kSocket), ReplyFault::kTooShort);
    EXPECT_TRUE(sink.devices.empty());
}

// A reply parsed while no sink is installed is decoded and dropped: neither the sink removed
// before it nor one installed after it gets it, and the next reply reaches the new sink.
TEST(ParseReply, WithoutASinkTheRecordIsDropped) {
    std::vector<uint8_t> reply = EncodeReply(SampleDevice(3), 1);
    RecordingSink removed;
    SetDeviceSink(nullptr);
    EXPECT_EQ(ParseReply(reply.data(), static_cast<int>(reply.size()), kSocket), ReplyFault::kNone);
    RecordingSink later;
    EXPECT_TRUE(removed.devices.empty());
    EXPECT_TRUE(later.devices.empty());
    reply = EncodeReply(SampleDevice(4), 2);
    EXPECT_EQ(ParseReply(reply.data(), static_cast<int>(reply.size()), kSocket), ReplyFault::kNone);
    ASSERT_EQ(later.devices.size(), 1u);
    EXPECT_EQ(later.devices[0].mac, SampleDevice(4).mac);
    EXPECT_TRUE(removed.devices.empty());
}

}  // namespace
