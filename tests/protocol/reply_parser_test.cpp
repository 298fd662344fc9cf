#include <gtest/gtest.h>

#include "protocol/codec/reply_encoder.h"
#include "protocol/reply_parser.h"
#include "tests/protocol/device_socket_fixture.h"
#include "tests/support/recording_device_sink.h"

namespace {

CDeviceSocket* const kSocket = reinterpret_cast<CDeviceSocket*>(0x1000);

TEST(ParseReply, AWholeReplyReachesTheSinkTiedToTheGivenSocket) {
    RecordingSink sink;
    const DeviceInfo_tag device = SampleDevice(42);
    std::vector<uint8_t> reply = EncodeReply(device, 0x12345678);
    EXPECT_EQ(ParseReply(reply.data(), static_cast<int>(reply.size()), kSocket, sink),
              ReplyFault::kNone);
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
    EXPECT_EQ(ParseReply(badChecksum.data(), static_cast<int>(badChecksum.size()), kSocket, sink),
              ReplyFault::kBadChecksum);
    EXPECT_EQ(ParseReply(noName.data(), static_cast<int>(noName.size()), kSocket, sink),
              ReplyFault::kIncomplete);
    EXPECT_EQ(ParseReply(whole.data(), 6, kSocket, sink), ReplyFault::kTooShort);
    EXPECT_EQ(ParseReply(whole.data(), 0, kSocket, sink), ReplyFault::kTooShort);
    EXPECT_EQ(ParseReply(whole.data(), -1, kSocket, sink), ReplyFault::kTooShort);
    EXPECT_EQ(ParseReply(nullptr, 40, kSocket, sink), ReplyFault::kTooShort);
    EXPECT_TRUE(sink.devices.empty());
}

}  // namespace
