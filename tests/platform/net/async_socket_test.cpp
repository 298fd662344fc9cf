#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

#include "platform/net/async_socket.h"
#include "tests/support/loopback_udp.h"

namespace {

uint16_t PortOf(CAsyncSocket& socket) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    EXPECT_TRUE(socket.GetSockName(reinterpret_cast<sockaddr*>(&bound), &length));
    return ntohs(bound.sin_port);
}

bool WaitReadable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 2000) == 1;
}

class RecordingSocket : public CAsyncSocket {
public:
    void OnReceive(int /*errorCode*/) override {
        uint8_t buffer[1024];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int n =
            ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from), &length);
        received.push_back(n);
    }
    void Close() override {
        ++closes;
        CAsyncSocket::Close();
    }
    std::vector<int> received;
    int closes = 0;
};

TEST(CAsyncSocket, AnOverLongDatagramIsAFailedReceiveAndTheNextOneReadsFine) {
    CAsyncSocket socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    LoopbackUdp peer;
    peer.SendTo(PortOf(socket), std::vector<uint8_t>(1500, 0xAB));
    peer.SendTo(PortOf(socket), std::vector<uint8_t>{1, 2, 3});

    uint8_t buffer[1024];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ASSERT_TRUE(WaitReadable(socket.m_hSocket));
    EXPECT_EQ(
        socket.ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from), &length), -1);
    ASSERT_TRUE(WaitReadable(socket.m_hSocket));
    length = sizeof from;
    ASSERT_EQ(
        socket.ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from), &length), 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(ntohs(from.sin_port), peer.port());
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // Nothing is waiting now: the call does not block.
    EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), -1);
}

TEST(CAsyncSocket, ReadinessCallsOnReceiveOnTheEventLoop) {
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    LoopbackUdp peer;
    peer.SendTo(PortOf(socket), std::vector<uint8_t>(5, 1));
    peer.SendTo(PortOf(socket), std::vector<uint8_t>(7, 1));
    EXPECT_TRUE(socket.received.empty()) << "nothing is delivered outside the event loop";
    ASSERT_TRUE(PumpUntil([&] { return socket.received.size() == 2; }));
    EXPECT_EQ(socket.received, (std::vector<int>{5, 7}));
}

TEST(CAsyncSocket, AFailedBindRunsTheVirtualCloseAndASecondCreateWorks) {
    LoopbackUdp holder;  // holds a port on 127.0.0.1
    RecordingSocket socket;
    EXPECT_FALSE(socket.Create(holder.port(), SOCK_DGRAM, FD_READ, "127.0.0.1"));
    EXPECT_EQ(socket.closes, 1);
    EXPECT_EQ(socket.m_hSocket, -1);
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    EXPECT_NE(PortOf(socket), holder.port());
    EXPECT_FALSE(socket.Create(0)) << "an open socket is not made again";
}

TEST(CAsyncSocket, CloseStopsNotificationsAndSendsFailQuietly) {
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    const uint16_t port = PortOf(socket);
    socket.Close();
    LoopbackUdp peer;
    peer.SendTo(port, std::vector<uint8_t>(4, 1));
    // A socket opened after the close (likely on the same descriptor number) gets its datagram:
    // by then a notification left over from the closed one would have come.
    RecordingSocket later;
    ASSERT_TRUE(later.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    peer.SendTo(PortOf(later), std::vector<uint8_t>(3, 1));
    ASSERT_TRUE(PumpUntil([&] { return !later.received.empty(); }));
    EXPECT_EQ(later.received, std::vector<int>{3});
    EXPECT_TRUE(socket.received.empty());
    const sockaddr_in to = peer.address();
    EXPECT_EQ(socket.SendTo("x", 1, reinterpret_cast<const sockaddr*>(&to), sizeof to), -1);
}

TEST(CAsyncSocket, DescriptorIsNonBlockingAndCloseOnExec) {
    CAsyncSocket socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    EXPECT_TRUE(::fcntl(socket.m_hSocket, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(::fcntl(socket.m_hSocket, F_GETFD) & FD_CLOEXEC);
}

}  // namespace
