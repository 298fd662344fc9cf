#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

#include "platform/net/async_socket.h"
#include "platform/net/burst_receiver.h"
#include "tests/support/loopback_udp.h"

namespace {

// A receiver on loopback read by hand, each readiness handed to the burst receiver.
TEST(CBurstReceiver, HandsOnWholeDatagramsInOrderAndCountsTheOverLongOnes) {
    CAsyncSocket socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    ASSERT_GT(CBurstReceiver::PrepareSocket(socket.m_hSocket), 0);
    std::vector<std::vector<uint8_t>> handed;
    CBurstReceiver receiver([&](std::span<uint8_t> bytes, uint32_t arrivalIfIndex) {
        handed.emplace_back(bytes.begin(), bytes.end());
        EXPECT_NE(arrivalIfIndex, 0u) << "loopback names its arrival interface";
    });
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_TRUE(socket.GetSockName(reinterpret_cast<sockaddr*>(&bound), &length));
    LoopbackUdp peer;
    const std::vector<uint8_t> first(10, 1);
    const std::vector<uint8_t> overLong(CBurstReceiver::kMaxDatagramSize + 1, 2);
    const std::vector<uint8_t> last(CBurstReceiver::kMaxDatagramSize, 3);
    for (const auto* datagram : {&first, &overLong, &overLong, &last}) {
        peer.SendTo(ntohs(bound.sin_port), *datagram);
    }
    pollfd ready{socket.m_hSocket, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    for (int i = 0; i < 20 && handed.size() < 2; ++i) {
        receiver.OnReadable(socket.m_hSocket);
        PumpFor(5);
    }
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], first);
    EXPECT_EQ(handed[1], last);
    EXPECT_EQ(receiver.UnhandledCount(), 0u);
    EXPECT_EQ(receiver.TakeOverLongCount(), 2u);
    EXPECT_EQ(receiver.TakeOverLongCount(), 0u) << "taken once";
}

}  // namespace
