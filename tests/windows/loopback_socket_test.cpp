/*
 * Runs the program's socket classes over real loopback sockets on Windows, from the read
 * notification to the queued datagram. The peer sends, WaitFor pumps the Qt event loop, and the
 * loop calls OnReceive, which drains the socket into a queue that the test then inspects. Nothing
 * is received unless the loop runs, so a test has to wait for its condition after sending.
 */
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

// Room for one datagram in a batch; the test of an overlong datagram sends more than this.
constexpr size_t kSlotSize = 1024;

// A socket on 127.0.0.1 that, like the program's own sockets, reads what is waiting whenever the
// event loop says it is readable: a notification left unread would be raised again at once.
class ReadingSocket : public CAsyncSocket {
public:
    // Drains into the queue unless a test has set onReadable, which then has to read the socket
    // itself.
    void OnReceive(int /*errorCode*/) override {
        ++notifications;
        if (onReadable) {
            onReadable();
        } else {
            queue.DrainFrom(m_hSocket, batch, 100);
        }
    }
    sockaddr_in Address() {
        // Asks the system for the bound address, because the sockets are created with port 0 and
        // learn their port only then.
        sockaddr_in address{};
        socklen_t length = sizeof address;
        GetSockName(reinterpret_cast<sockaddr*>(&address), &length);
        return address;
    }

    int notifications = 0;
    CDatagramBatch batch{8, kSlotSize};
    CDatagramQueue queue;
    std::function<void()> onReadable;  // in place of draining into the queue
};

// Pumps events until the condition holds or ten seconds pass. The condition is checked first, so
// one that is already true needs no event.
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
        // The peer only sends, so it asks for no read events.
        ASSERT_TRUE(m_peer.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
        // The arrival interface has to be enabled before the first datagram, or that one would
        // come without its index.
        ASSERT_TRUE(EnableArrivalInterface(m_socket.m_hSocket));
    }
    // The fill byte and the size let a test recognise which datagram it got.
    void Send(size_t size, uint8_t fill) {
        const std::vector<uint8_t> bytes(size, fill);
        const sockaddr_in to = m_socket.Address();
        ASSERT_EQ(m_peer.SendTo(bytes.data(), static_cast<int>(bytes.size()),
                                reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<int>(size));
    }

    ReadingSocket m_socket;
    ReadingSocket m_peer;
};

TEST_F(LoopbackSocket, ANotifiedDatagramDrainsWithItsSenderAndArrivalInterface) {
    Send(48, 0x5A);
    ASSERT_TRUE(WaitFor([&] { return m_socket.queue.Count() == 1; })) << "no read notification";
    const CDatagramQueue& queue = m_socket.queue;
    EXPECT_EQ(m_socket.queue.Bytes(0).size(), 48u);
    EXPECT_EQ(m_socket.queue.Bytes(0)[47], 0x5A);
    EXPECT_EQ(queue.EntryAt(0).from.sin_port, m_peer.Address().sin_port);
    EXPECT_NE(queue.EntryAt(0).arrivalIfIndex, 0u) << "IP_PKTINFO through WSARecvMsg";
    CDatagramBatch batch(8, kSlotSize);
    // The notification has already emptied the socket, so a further receive must return zero at
    // once instead of waiting.
    EXPECT_EQ(batch.Receive(m_socket.m_hSocket), 0) << "non-blocking when empty";
}

TEST_F(LoopbackSocket, ATooLongDatagramIsAFailedReceiveAndTheNextIsWhole) {
    // 1024 + 500 = 1524 bytes do not fit a slot. The short datagram after it shows that the
    // failure does not stop the drain or leave part of the long one behind.
    Send(kSlotSize + 500, 0x11);
    Send(20, 0x22);
    ASSERT_TRUE(WaitFor([&] { return m_socket.queue.Count() == 1; }));
    EXPECT_EQ(m_socket.queue.Bytes(0).size(), 20u) << "the long one is consumed and dropped";
    EXPECT_EQ(m_socket.queue.Bytes(0)[0], 0x22);
}

TEST_F(LoopbackSocket, ReceiveFromRefusesATooLongDatagram) {
    std::vector<int> results;
    uint8_t buffer[100];
    // Reads one datagram per notification, so reaching the second one also shows that a
    // notification is raised again while data is waiting.
    m_socket.onReadable = [&] {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        results.push_back(m_socket.ReceiveFrom(buffer, sizeof buffer,
                                               reinterpret_cast<sockaddr*>(&from), &length));
    };
    Send(300, 0x33);
    Send(10, 0x44);
    ASSERT_TRUE(WaitFor([&] { return !results.empty() && results.back() == 10; }));
    // The 300 bytes do not fit the buffer of 100, and the call reports an error instead of the
    // first 100 bytes.
    EXPECT_EQ(results.front(), -1) << "the long one";
    EXPECT_EQ(buffer[0], 0x44);
}

TEST_F(LoopbackSocket, SendDatagramsEachReachesEveryDestinationInOrder) {
    ReadingSocket other;
    ASSERT_TRUE(other.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    const uint8_t one[] = {1};
    const uint8_t two[] = {2, 2};
    const uint8_t three[] = {3, 3, 3};
    // Two destinations alternate, and each payload has its own length, so the sizes alone show
    // where a datagram went and in what order.
    const OutgoingDatagram datagrams[] = {
        {one, m_socket.Address()}, {two, other.Address()}, {three, m_socket.Address()}};
    SendDatagramsEach(m_peer.m_hSocket, datagrams);
    ASSERT_TRUE(WaitFor([&] { return m_socket.queue.Count() == 2 && other.queue.Count() == 1; }));
    EXPECT_EQ(m_socket.queue.Bytes(0).size(), 1u);
    EXPECT_EQ(m_socket.queue.Bytes(1).size(), 3u);
    EXPECT_EQ(other.queue.Bytes(0).size(), 2u);
}

// The holder keeps its port for the whole test, so binding a second socket to it must fail. The
// handle is then back at -1, which leaves the same object free for another Create.
TEST(AsyncSocket, ABindThatFailsClosesTheSocket) {
    ReadingSocket holder;
    ASSERT_TRUE(holder.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    const unsigned taken = ntohs(holder.Address().sin_port);
    ReadingSocket socket;
    EXPECT_FALSE(socket.Create(taken, SOCK_DGRAM, FD_READ, "127.0.0.1")) << "port in use";
    EXPECT_EQ(socket.m_hSocket, -1);
    // 70000 is above 65535, the highest port number, and must be refused instead of being cut to
    // 16 bits, which would give 4464.
    EXPECT_FALSE(socket.Create(70000));
}

}  // namespace
