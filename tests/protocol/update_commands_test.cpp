#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "common/little_endian.h"
#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "tests/support/loopback_udp.h"
#include "tests/support/recording_device_sink.h"

namespace {

const std::vector<uint8_t> kMarker = {'m', 'a', 'r', 'k'};

// A device socket whose destination is a loopback receiver instead of the discovery group.
class UpdateCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socket.Create(0));
        socket.m_dest = receiver.address();
    }

    // The next command the receiver got, unscrambled and checked; nothing when the marker, sent
    // right after the command under test, comes first.
    std::optional<std::vector<uint8_t>> NextCommand() {
        marker.SendTo(receiver.port(), kMarker);
        auto datagram = receiver.Receive();
        if (!datagram || *datagram == kMarker) {
            return std::nullopt;
        }
        EXPECT_TRUE(OpenIncomingFrame(datagram->data(), datagram->size()));
        EXPECT_EQ(receiver.Receive(), kMarker);
        return datagram;
    }

    LoopbackUdp receiver;
    LoopbackUdp marker;
    RecordingSink sink;
    CDeviceSocket socket{sink};
};

DeviceInfo_tag SomeDevice() {
    DeviceInfo_tag device;
    device.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    device.ip = inet_addr("192.168.1.20");
    device.mask = inet_addr("255.255.255.0");
    device.gateway = inet_addr("192.168.1.1");
    return device;
}

constexpr uint16_t kServicePort = 0xBEEF;

TEST_F(UpdateCommandsTest, UpdateOneCarriesTheDeviceAndTheServicePort) {
    const DeviceInfo_tag device = SomeDevice();
    socket.SendUpdate(device, kServicePort);
    const auto command = NextCommand();
    ASSERT_TRUE(command);
    ASSERT_EQ(command->size(), kUpdateOneSize);
    const std::vector<uint8_t> expected = {
        0x14, 0x02,                          // command code
        0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,  // mac
        192,  168,  1,    20,                // ip
        255,  255,  255,  0,                 // mask
        192,  168,  1,    1,                 // gateway
    };
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), command->begin() + 6));
    EXPECT_EQ(ReadLe16(command->data() + 26), kServicePort);
}

// The field rules (what fits, zeros otherwise) are the codec's and its table tests them; here
// only that the socket hands the port, version and model to it and sends the result.
TEST_F(UpdateCommandsTest, UpdateAllCarriesThePortVersionAndModelGiven) {
    const std::vector<uint8_t> version = {1, 2, 3};
    const std::vector<uint8_t> model = {'A', 'B', 'C', 'D', 'E'};
    socket.SendUpdateAll(kServicePort, version, model);
    const auto command = NextCommand();
    ASSERT_TRUE(command);
    ASSERT_EQ(command->size(), kUpdateAllSize);
    EXPECT_EQ(ReadLe16(command->data() + 6), CMD_UPDATE_ALL);
    EXPECT_EQ(ReadLe16(command->data() + 8), kServicePort);
    EXPECT_EQ(std::vector<uint8_t>(command->begin() + 10, command->begin() + 21),
              (std::vector<uint8_t>{1, 2, 3, 'A', 'B', 'C', 'D', 'E', 0, 0, 0}));
}

}  // namespace
