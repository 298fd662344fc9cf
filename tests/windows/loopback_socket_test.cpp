#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <vector>

#include "platform/net/async_socket.h"
#include "platform/net/datagram_queue.h"
#include "platform/net/datagram_send.h"
#include "platform/net/receive_options.h"

namespace {

constexpr size_t kSlotSize = 1024;

// A socket on 127.0.0.1 that counts the event loop's read notifications.
class CountingSocket : public CAsyncSocket {
public:
    void OnReceive(int /*errorCode*/) override { ++notifications; }
    int notifications = 0;

    sockaddr_in Address() {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        GetSockName(reinterpret_cast<sockaddr*>(&address), &length);
        return address;
    }
};

bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class LoopbackSocket : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_socket.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
        ASSERT_TRUE(m_peer.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
        ASSERT_TRUE(EnableArrivalInterface(m_socket.m_hSocket));
    }
    void Send(size_t size, uint8_t fill) {
        const std::vector<uint8_t> bytes(size, fill);
        const sockaddr_in to = m_socket.Address();
        ASSERT_EQ(m_peer.SendTo(bytes.data(), static_cast<int>(bytes.size()),
                                reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<int>(size));
    }
    void WaitReadable() {
        const int before = m_socket.notifications;
        ASSERT_TRUE(WaitFor([&] { return m_socket.notifications > before; }))
            << "no read notification on the event loop";
    }

    CountingSocket m_socket;
    CountingSocket m_peer;
};

TEST_F(LoopbackSocket, ANotifiedDatagramDrainsWithItsSenderAndArrivalInterface) {
    Send(48, 0x5A);
    WaitReadable();
    CDatagramBatch batch(8, kSlotSize);
    CDatagramQueue queue;
    ASSERT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100), 1u);
    ASSERT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.Bytes(0).size(), 48u);
    EXPECT_EQ(queue.Bytes(0)[47], 0x5A);
    EXPECT_EQ(queue.EntryAt(0).from.sin_port, m_peer.Address().sin_port);
    EXPECT_NE(queue.EntryAt(0).arrivalIfIndex, 0u) << "IP_PKTINFO through WSARecvMsg";
    EXPECT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100), 0u) << "non-blocking when empty";
}

TEST_F(LoopbackSocket, ATooLongDatagramIsAFailedReceiveAndTheNextIsWhole) {
    Send(kSlotSize + 500, 0x11);
    Send(20, 0x22);
    WaitReadable();
    CDatagramBatch batch(8, kSlotSize);
    CDatagramQueue queue;
    ASSERT_TRUE(WaitFor(
        [&] { return queue.DrainFrom(m_socket.m_hSocket, batch, 100) > 0 && queue.Count() == 1; }));
    EXPECT_EQ(queue.Bytes(0).size(), 20u) << "the long one is consumed and dropped";
    EXPECT_EQ(queue.Bytes(0)[0], 0x22);
}

TEST_F(LoopbackSocket, ReceiveFromRefusesATooLongDatagram) {
    Send(300, 0x33);
    Send(10, 0x44);
    WaitReadable();
    uint8_t buffer[100];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    EXPECT_EQ(
        m_socket.ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from), &length),
        -1);
    ASSERT_TRUE(WaitFor([&] {
        length = sizeof from;
        return m_socket.ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from),
                                    &length) == 10;
    }));
    EXPECT_EQ(buffer[0], 0x44);
}

TEST_F(LoopbackSocket, SendDatagramsEachReachesEveryDestinationInOrder) {
    CountingSocket other;
    ASSERT_TRUE(other.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    const uint8_t one[] = {1};
    const uint8_t two[] = {2, 2};
    const uint8_t three[] = {3, 3, 3};
    const OutgoingDatagram datagrams[] = {
        {one, m_socket.Address()}, {two, other.Address()}, {three, m_socket.Address()}};
    SendDatagramsEach(m_peer.m_hSocket, datagrams);

    CDatagramBatch batch(8, kSlotSize);
    CDatagramQueue mine;
    CDatagramQueue theirs;
    ASSERT_TRUE(WaitFor([&] {
        mine.DrainFrom(m_socket.m_hSocket, batch, 100);
        theirs.DrainFrom(other.m_hSocket, batch, 100);
        return mine.Count() == 2 && theirs.Count() == 1;
    }));
    EXPECT_EQ(mine.Bytes(0).size(), 1u);
    EXPECT_EQ(mine.Bytes(1).size(), 3u);
    EXPECT_EQ(theirs.Bytes(0).size(), 2u);
}

TEST(AsyncSocket, ABindThatFailsClosesTheSocket) {
    CountingSocket socket;
    EXPECT_FALSE(socket.Create(0, SOCK_DGRAM, FD_READ, "203.0.113.7"));  // not a local address
    EXPECT_EQ(socket.m_hSocket, -1);
    EXPECT_FALSE(socket.Create(70000));
}

}  // namespace
