#include <gtest/gtest.h>

#include <variant>

#include "common/little_endian.h"
#include "protocol/codec/command_decoder.h"
#include "protocol/codec/commands.h"
#include "protocol/device_socket_list.h"
#include "tests/protocol/device_socket_fixture.h"
#include "tests/support/recording_device_sink.h"

namespace {

// Two device sockets pointed at one loopback receiver. Their random sources count the draws and
// mark the second byte with the socket's number, so the clear seed tells who sent a request.
class ScanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            auto* socket = new CDeviceSocket(m_sink);
            m_list.m_sockets.push_back(socket);
            ASSERT_TRUE(OpenOnLoopback(*socket, &m_receiver));
            const uint32_t marker = static_cast<uint32_t>(i + 1) << 8;
            socket->SetRandomSource([this, marker] { return marker | (++m_draws & 0xFF); });
        }
    }
    CDeviceSocket& Socket(size_t i) { return *m_list.m_sockets[i]; }

    // The sending sockets' numbers (1, 2) of what the receiver got during one tick, in order.
    std::vector<int> Tick() {
        m_list.ScanStep();
        std::vector<int> senders;
        for (const auto& datagram : m_receiver.ReceiveAll(30)) {
            EXPECT_EQ(datagram.size(), kScanRequestSize);
            senders.push_back(datagram.at(1));
            std::vector<uint8_t> copy = datagram;
            const auto command = DecodeCommand(copy.data(), copy.size());
            EXPECT_TRUE(command && std::holds_alternative<ScanCommand>(*command));
        }
        return senders;
    }

    LoopbackUdp m_receiver;
    RecordingSink m_sink;
    CDeviceSocketList m_list{m_sink};
    uint32_t m_draws = 0;
};

TEST_F(ScanFixture, EverySocketSendsAtTicksOneFiveAndNineInListOrder) {
    m_list.ScanStart();
    std::vector<std::vector<int>> sendersPerTick;
    for (int tick = 1; tick <= 10; ++tick) {
        sendersPerTick.push_back(Tick());
    }
    const std::vector<int> both{1, 2};
    EXPECT_EQ(sendersPerTick,
              (std::vector<std::vector<int>>{both, {}, {}, {}, both, {}, {}, {}, both, {}}));
    EXPECT_EQ(Socket(0).m_nScanDelay, 2);
    EXPECT_EQ(m_draws, 12u) << "a seed and a tail for each of six requests";
}

TEST_F(ScanFixture, StopKeepsTheDelayAndStartResetsItSoTheNextTickSends) {
    m_list.ScanStart();
    Tick();
    Tick();  // delays now 2
    m_list.ScanStop();
    EXPECT_EQ(Socket(0).m_bScan, 0);
    EXPECT_EQ(Socket(1).m_nScanDelay, 2);
    EXPECT_TRUE(Tick().empty()) << "a stopped socket neither sends nor counts down";
    EXPECT_EQ(Socket(1).m_nScanDelay, 2);
    m_list.ScanStart();
    EXPECT_EQ(Socket(0).m_nScanDelay, 0);
    EXPECT_EQ(Tick().size(), 2u);
}

TEST_F(ScanFixture, OnlyScanningSocketsTakePart) {
    m_list.ScanStart();
    Socket(1).m_bScan = 0;
    EXPECT_EQ(Tick(), std::vector<int>{1});
    EXPECT_EQ(Socket(1).m_nScanDelay, 0);
}

TEST_F(ScanFixture, SetNetworkGoesOutWithTheRecordsFieldsSeedAndTail) {
    DeviceInfo_tag device = SampleDevice(7);
    device.ipMode = 0;
    const char sixteen[] = "ABCDEFGHIJKLMNOP";
    std::copy(sixteen, sixteen + 16, device.name.begin());
    Socket(0).SendSetNetwork(device);
    auto datagram = m_receiver.Receive();
    ASSERT_TRUE(datagram);
    ASSERT_EQ(datagram->size(), kSetNetworkSize);
    EXPECT_EQ(datagram->at(0), 1) << "the first draw is the seed";
    EXPECT_EQ(datagram->at(1), 1);
    auto command = DecodeCommand(datagram->data(), datagram->size());
    ASSERT_TRUE(command);
    const auto* set = std::get_if<SetNetworkCommand>(&*command);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mac, device.mac);
    EXPECT_EQ(set->ipMode, 0);
    EXPECT_EQ(set->ip, device.ip);
    EXPECT_EQ(set->mask, device.mask);
    EXPECT_EQ(set->gateway, device.gateway);
    EXPECT_TRUE(std::equal(set->name.begin(), set->name.end(), sixteen));
    // Unscrambled in place: the tail (the second draw) ends the frame.
    EXPECT_EQ(datagram->at(43), 2);
}

TEST_F(ScanFixture, TheSameRequestDiffersOnTheWire) {
    Socket(0).SendScanRequest();
    Socket(0).SendScanRequest();
    const auto all = m_receiver.ReceiveAll(30);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0], all[1]);
}

TEST_F(ScanFixture, UpdateCommandsDrawSeedAndTailFromTheSocketsSourceToo) {
    const uint8_t version[] = {1, 2, 3};
    const uint8_t model[] = {'M', '1'};
    Socket(0).SendUpdate(SampleDevice(3), 4321);
    Socket(0).SendUpdateAll(4321, version, model);

    auto sent = m_receiver.ReceiveAll(30);
    ASSERT_EQ(sent.size(), 2u);
    const std::pair<uint16_t, uint8_t> codeAndSeed[] = {{CMD_UPDATE_ONE, 1}, {CMD_UPDATE_ALL, 3}};
    for (size_t i = 0; i < sent.size(); ++i) {
        std::vector<uint8_t>& frame = sent[i];
        EXPECT_EQ(frame[0], codeAndSeed[i].second) << "the seed is the socket's next draw";
        EXPECT_EQ(frame[1], 1) << "of this socket's source";
        ASSERT_TRUE(OpenIncomingFrame(frame.data(), frame.size()));
        EXPECT_EQ(ReadLe16(frame.data() + 6), codeAndSeed[i].first);
        EXPECT_EQ(ReadLe32(frame.data() + frame.size() - 4), 0x100u | (codeAndSeed[i].second + 1))
            << "the tail is the draw after the seed";
    }
}

TEST(CDeviceSocket, ASocketThatHasNotJoinedSendsNothing) {
    LoopbackUdp receiver;
    RecordingSink sink;
    CDeviceSocket bound(sink);  // bound, but m_dest unset as after a failed join
    ASSERT_TRUE(OpenOnLoopback(bound));
    CDeviceSocket never(sink);  // no handle at all
    never.m_dest = receiver.address();
    for (CDeviceSocket* socket : {&bound, &never}) {
        socket->SendScanRequest();
        socket->SendSetNetwork(SampleDevice(1));
    }
    EXPECT_FALSE(receiver.Receive(100));
}

}  // namespace
