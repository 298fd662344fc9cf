#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/net/datagram_batch.h"
#include "platform/net/port_group.h"
#include "platform/net/socket_api.h"

namespace {

// A worker waits in a blocking receive until its pool stops it; the stop must not wait for the
// receive timeout, which here is a minute.
TEST(PortGroup, AWakeEndsAWaitingReceiveLongBeforeItsTimeout) {
    EXPECT_EQ(MaxSocketsPerPort(), 1u) << "Windows shares no port between sockets";
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    const uint16_t port = FreePort(loopback, 0);
    ASSERT_NE(port, 0);
    const int socket = OpenPortGroupSocket(loopback, port, 60000);
    ASSERT_GE(socket, 0);
    EXPECT_LT(OpenPortGroupSocket(loopback, port, 60000), 0) << "the port is this socket's alone";

    CDatagramBatch batch(4, 1024);
    auto waiting = std::async(std::launch::async, [&] { return batch.ReceiveWaiting(socket); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the receive does wait";
    WakeWaitingReceive(socket);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    waiting.get();
    CloseSocket(socket);
}

}  // namespace
