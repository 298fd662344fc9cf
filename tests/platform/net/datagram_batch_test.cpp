#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>

#include <vector>

#include "platform/net/async_socket.h"
#include "platform/net/datagram_queue.h"
#include "platform/net/datagram_send.h"
#include "platform/net/receive_options.h"
#include "tests/support/loopback_udp.h"

namespace {

constexpr size_t kSlotSize = 1024;

std::vector<uint8_t> Numbered(uint16_t number, size_t size) {
    std::vector<uint8_t> bytes(size, 0x5A);
    bytes[0] = static_cast<uint8_t>(number);
    bytes[1] = static_cast<uint8_t>(number >> 8);
    return bytes;
}

uint16_t NumberOf(std::span<const uint8_t> bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

class DrainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_socket.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
        ASSERT_TRUE(EnableArrivalInterface(m_socket.m_hSocket));
        RequestReceiveBuffer(m_socket.m_hSocket, 4 * 1024 * 1024);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        m_socket.GetSockName(reinterpret_cast<sockaddr*>(&bound), &length);
        m_port = ntohs(bound.sin_port);
    }
    // Sends with sendmmsg from the peer, then waits until the first one is readable.
    void SendAll(const std::vector<std::vector<uint8_t>>& datagrams) {
        std::vector<std::span<const uint8_t>> views(datagrams.begin(), datagrams.end());
        ASSERT_EQ(SendDatagrams(m_peer.fd(), views, LoopbackAddress(m_port)), datagrams.size());
        pollfd ready{m_socket.m_hSocket, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 2000), 1);
        PumpFor(20);  // loopback delivery is synchronous; this only settles the queue
    }
    CAsyncSocket m_socket;
    LoopbackUdp m_peer;
    uint16_t m_port = 0;
};

TEST_F(DrainFixture, DrainReadsEveryWaitingDatagramInOrderAcrossManyBatches) {
    std::vector<std::vector<uint8_t>> sent;
    for (uint16_t i = 0; i < 150; ++i) {
        sent.push_back(Numbered(i, 20 + i % 100));
    }
    SendAll(sent);
    CDatagramBatch batch(16, kSlotSize);
    CDatagramQueue queue;
    EXPECT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100000), sent.size());
    ASSERT_EQ(queue.Count(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto bytes = queue.Bytes(i);
        ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), sent[i]) << i;
        EXPECT_EQ(queue.EntryAt(i).arrivalIfIndex, if_nametoindex("lo"));
        EXPECT_EQ(queue.EntryAt(i).from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    }
    EXPECT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100000), 0u) << "drained";
}

TEST_F(DrainFixture, TruncatedDatagramsAreConsumedAndDroppedTheRestKept) {
    SendAll({Numbered(1, 30), Numbered(2, kSlotSize + 1), Numbered(3, kSlotSize), Numbered(4, 3000),
             Numbered(5, 2)});
    CDatagramBatch batch(4, kSlotSize);
    CDatagramQueue queue;
    EXPECT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100), 5u);
    ASSERT_EQ(queue.Count(), 3u);
    EXPECT_EQ(NumberOf(queue.Bytes(0)), 1);
    EXPECT_EQ(NumberOf(queue.Bytes(1)), 3);
    EXPECT_EQ(queue.Bytes(1).size(), kSlotSize) << "exactly the slot size is whole";
    EXPECT_EQ(queue.Bytes(2).size(), 2u);
}

TEST_F(DrainFixture, DrainStopsAtItsLimitAndLeavesTheRestWaiting) {
    std::vector<std::vector<uint8_t>> sent;
    for (uint16_t i = 0; i < 40; ++i) {
        sent.push_back(Numbered(i, 16));
    }
    SendAll(sent);
    CDatagramBatch batch(8, kSlotSize);
    CDatagramQueue queue;
    EXPECT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 16), 16u);
    EXPECT_EQ(NumberOf(queue.Bytes(15)), 15);
    EXPECT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100), 24u);
    ASSERT_EQ(queue.Count(), 40u) << "a drain appends";
    EXPECT_EQ(NumberOf(queue.Bytes(16)), 16);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(DrainFixture, StorageGrownByAFloodIsGivenBackWhenCleared) {
    CDatagramBatch batch(64, kSlotSize);
    CDatagramQueue queue;
    // Small rounds, so that no round needs more than the default receive buffer.
    for (uint16_t round = 0; round < 15; ++round) {
        std::vector<std::vector<uint8_t>> sent;
        for (uint16_t i = 0; i < 100; ++i) {
            sent.push_back(Numbered(i, kSlotSize));
        }
        SendAll(sent);
        ASSERT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100000), sent.size());
    }
    EXPECT_GT(queue.StorageBytes(), size_t{1} << 20);
    queue.Clear();
    EXPECT_LE(queue.StorageBytes(), size_t{1} << 20);

    SendAll({Numbered(7, 100)});
    ASSERT_EQ(queue.DrainFrom(m_socket.m_hSocket, batch, 100), 1u);
    const size_t smallStorage = queue.StorageBytes();
    queue.Clear();
    EXPECT_EQ(queue.StorageBytes(), smallStorage) << "a small queue keeps its storage for reuse";
}

}  // namespace
