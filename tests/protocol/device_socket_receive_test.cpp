#include <gtest/gtest.h>
#include <net/if.h>

#include <QThread>
#include <QTimer>
#include <algorithm>

#include "platform/net/receive_options.h"
#include "protocol/codec/reply_encoder.h"
#include "protocol/device_socket_list.h"
#include "tests/protocol/device_socket_fixture.h"
#include "tests/support/recording_device_sink.h"

namespace {

// A receiving device socket on loopback, owned by a socket list as in the window, with a second
// socket in the list that stands for another interface.
class ReceiveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_receiver = new CDeviceSocket(m_sink);
        m_other = new CDeviceSocket(m_sink);
        m_list.m_sockets = {m_other, m_receiver};
        m_receiver->SetArrivalResolver(
            [this](uint32_t arrival) { return m_list.SocketForArrival(arrival, m_receiver); });
        ASSERT_TRUE(OpenOnLoopback(*m_receiver));
        EnableArrivalInterface(m_receiver->m_hSocket);
        RequestReceiveBuffer(m_receiver->m_hSocket, 4 * 1024 * 1024);
        m_other->m_dwInterfaceIndex = 1000;  // not loopback
        m_receiver->m_dwInterfaceIndex = 1001;
    }
    void Send(const std::vector<uint8_t>& datagram) {
        m_device.SendTo(m_receiver->BoundPort(), datagram);
    }

    RecordingSink m_sink;
    CDeviceSocketList m_list{m_sink};
    CDeviceSocket* m_receiver = nullptr;
    CDeviceSocket* m_other = nullptr;
    LoopbackUdp m_device;
};

TEST_F(ReceiveFixture, ARepliesRecordIsTiedToTheReceivingSocketWhenNoSocketOwnsItsInterface) {
    Send(EncodeReply(SampleDevice(5), 77));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.devices.size() == 1; }));
    EXPECT_EQ(m_sink.devices[0].socket, m_receiver);
    EXPECT_EQ(m_sink.devices[0].mac, SampleDevice(5).mac);
}

TEST_F(ReceiveFixture, ARepliesRecordIsTiedToTheSocketOfTheInterfaceItArrivedOn) {
    m_other->m_dwInterfaceIndex = if_nametoindex("lo");
    Send(EncodeReply(SampleDevice(6), 78));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.devices.size() == 1; }));
    EXPECT_EQ(m_sink.devices[0].socket, m_other);
}

// Two programs' sockets side by side: each reply reaches the sink of the sockets it arrived on
// only, and after DeliverTo the next goes to the new sink alone.
TEST_F(ReceiveFixture, ARecordReachesOnlyTheSinkOfTheSocketsItArrivedOn) {
    RecordingSink otherSink;
    CDeviceSocketList otherList(otherSink);
    auto* otherSocket = new CDeviceSocket(otherSink);
    otherList.m_sockets = {otherSocket};
    ASSERT_TRUE(OpenOnLoopback(*otherSocket));
    m_device.SendTo(otherSocket->BoundPort(), EncodeReply(SampleDevice(1), 1));
    Send(EncodeReply(SampleDevice(2), 2));
    ASSERT_TRUE(
        PumpUntil([&] { return m_sink.devices.size() == 1 && otherSink.devices.size() == 1; }));
    EXPECT_EQ(m_sink.devices[0].mac, SampleDevice(2).mac);
    EXPECT_EQ(otherSink.devices[0].mac, SampleDevice(1).mac);

    RecordingSink forwarded;
    m_list.DeliverTo(forwarded);
    Send(EncodeReply(SampleDevice(3), 3));
    ASSERT_TRUE(PumpUntil([&] { return forwarded.devices.size() == 1; }));
    EXPECT_EQ(forwarded.devices[0].mac, SampleDevice(3).mac);
    EXPECT_EQ(m_sink.devices.size(), 1u);
    EXPECT_EQ(otherSink.devices.size(), 1u);
}

TEST_F(ReceiveFixture, AnOverLongDatagramIsNotParsedAndTheNextReplyIs) {
    std::vector<uint8_t> longReply = EncodeReply(SampleDevice(8), 3);
    longReply.resize(1025, 0);  // a valid frame would follow only if read past 1024 bytes
    Send(longReply);
    Send(EncodeReply(SampleDevice(9), 4));
    // A later reply that does arrive: everything sent before it has been handled by then.
    Send(EncodeReply(SampleDevice(10), 5));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.devices.size() >= 2; }));
    ASSERT_EQ(m_sink.devices.size(), 2u);
    EXPECT_EQ(m_sink.devices[0].mac, SampleDevice(9).mac);
    EXPECT_EQ(m_sink.devices[1].mac, SampleDevice(10).mac);
}

TEST_F(ReceiveFixture, EveryReplyOfABurstSentBeforeTheLoopRunsIsParsed) {
    constexpr uint16_t kBurst = 200;
    for (uint16_t i = 0; i < kBurst; ++i) {
        Send(EncodeReply(SampleDevice(i), i));
    }
    ASSERT_TRUE(PumpUntil([&] { return m_sink.devices.size() == kBurst; }));
    for (uint16_t i = 0; i < kBurst; ++i) {
        EXPECT_EQ(m_sink.devices[i].mac, SampleDevice(i).mac) << "in arrival order";
    }
}

// A sink as slow as a window that draws every row.
class SlowSink : public RecordingSink {
public:
    void AddDevice(const DeviceInfo_tag& device) override {
        RecordingSink::AddDevice(device);
        QThread::msleep(1);
    }
};

TEST(CDeviceSocket, ABurstTooBigForOneSliceLetsTheEventLoopRunBetweenSlices) {
    SlowSink sink;
    CDeviceSocket socket(sink);
    ASSERT_TRUE(OpenOnLoopback(socket));
    LoopbackUdp device;
    constexpr uint16_t kBurst = 80;  // about 80 ms of work, five slices
    for (uint16_t i = 0; i < kBurst; ++i) {
        device.SendTo(socket.BoundPort(), EncodeReply(SampleDevice(i), i));
    }
    std::vector<size_t> seenAtTimer;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { seenAtTimer.push_back(sink.devices.size()); });
    timer.start(1);
    ASSERT_TRUE(PumpUntil([&] { return sink.devices.size() == kBurst; }));
    EXPECT_TRUE(std::any_of(seenAtTimer.begin(), seenAtTimer.end(), [](size_t seen) {
        return seen > 0 && seen < kBurst;
    })) << "the loop ran while the burst was being parsed";
    for (uint16_t i = 0; i < kBurst; ++i) {
        EXPECT_EQ(sink.devices[i].mac, SampleDevice(i).mac) << "in arrival order";
    }
}

TEST(CDeviceSocketList, OwnsItsSockets) {
    RecordingSink sink;
    struct CountingSocket : CDeviceSocket {
        CountingSocket(IDeviceSink& sink, int& deleted) : CDeviceSocket(sink), m_deleted(deleted) {}
        ~CountingSocket() override { ++m_deleted; }
        int& m_deleted;
    };
    int deleted = 0;
    {
        CDeviceSocketList list(sink);
        list.m_sockets = {new CountingSocket(sink, deleted), nullptr,
                          new CountingSocket(sink, deleted)};
    }
    EXPECT_EQ(deleted, 2);
}

TEST(CDeviceSocketList, SocketForArrivalFindsTheInterfacesSocketElseTheReceiver) {
    RecordingSink sink;
    CDeviceSocketList list(sink);
    CDeviceSocket receiver(sink);
    auto* first = new CDeviceSocket(sink);
    auto* second = new CDeviceSocket(sink);
    auto* duplicate = new CDeviceSocket(sink);
    first->m_dwInterfaceIndex = 2;
    second->m_dwInterfaceIndex = 5;
    duplicate->m_dwInterfaceIndex = 5;
    list.m_sockets = {first, second, duplicate};
    EXPECT_EQ(list.SocketForArrival(2, &receiver), first);
    EXPECT_EQ(list.SocketForArrival(5, &receiver), second);
    EXPECT_EQ(list.SocketForArrival(9, &receiver), &receiver);
    EXPECT_EQ(list.SocketForArrival(0, &receiver), &receiver) << "arrival unknown";
}

}  // namespace
