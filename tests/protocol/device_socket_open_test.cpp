#include <gtest/gtest.h>
#include <net/if.h>

#include "protocol/codec/commands.h"
#include "protocol/device_socket_list.h"
#include "tests/protocol/device_socket_fixture.h"
#include "tests/support/recording_device_sink.h"

namespace {

// Open against loopback with the preferred port moved off the devices' fixed port to a free one.
class OpenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_loopback = if_nametoindex("lo");
        ASSERT_NE(m_loopback, 0u);
        CDeviceSocket probe(m_sink);
        ASSERT_TRUE(probe.Create(0));
        m_port = probe.BoundPort();
        probe.Close();
        SetPreferredDevicePort(m_port);
    }
    void TearDown() override { SetPreferredDevicePort(DEVICE_PORT); }

    std::vector<NetworkInfo_tag> TwoInterfaces() const {
        NetworkInfo_tag network;
        network.ifIndex = m_loopback;
        return {network, network};
    }
    static void ExpectJoinedAndAimedAtTheGroup(const CDeviceSocket& socket, uint32_t ifIndex) {
        ASSERT_FALSE(socket.JoinedInterfaces().empty());
        EXPECT_EQ(socket.JoinedInterfaces().front(), ifIndex);
        EXPECT_EQ(socket.m_dest.sin_family, AF_INET);
        EXPECT_EQ(socket.m_dest.sin_addr.s_addr, inet_addr(DISCOVERY_GROUP));
        EXPECT_EQ(ntohs(socket.m_dest.sin_port), DEVICE_PORT);
    }

    RecordingSink m_sink;
    uint32_t m_loopback = 0;
    uint16_t m_port = 0;
};

TEST_F(OpenFixture, TheFirstSocketGetsThePreferredPortTheSecondASystemChosenOne) {
    CDeviceSocketList list(m_sink);
    list.CreateSockets(TwoInterfaces());
    ASSERT_EQ(list.m_sockets.size(), 2u);
    EXPECT_EQ(list.m_sockets[0]->BoundPort(), m_port);
    EXPECT_NE(list.m_sockets[1]->BoundPort(), m_port);
    EXPECT_NE(list.m_sockets[1]->BoundPort(), 0);
    for (CDeviceSocket* socket : list.m_sockets) {
        ExpectJoinedAndAimedAtTheGroup(*socket, m_loopback);
        EXPECT_EQ(socket->m_bScan, 0);
        EXPECT_EQ(socket->m_nScanDelay, 0);
    }
}

TEST_F(OpenFixture, WhenAnotherProgramHoldsThePortEverySocketFallsBackAndStillJoins) {
    CDeviceSocket other(m_sink);
    ASSERT_TRUE(other.Create(m_port));
    CDeviceSocketList list(m_sink);
    list.CreateSockets(TwoInterfaces());
    for (CDeviceSocket* socket : list.m_sockets) {
        EXPECT_NE(socket->BoundPort(), m_port);
        ExpectJoinedAndAimedAtTheGroup(*socket, m_loopback);
    }
}

TEST_F(OpenFixture, AJoinOnAMissingInterfaceFailsButTheSocketStaysBoundInTheList) {
    NetworkInfo_tag missing;
    missing.ifIndex = 0x7FFFFFF0;  // no such interface
    CDeviceSocketList list(m_sink);
    list.CreateSockets({missing});
    ASSERT_EQ(list.m_sockets.size(), 1u);
    CDeviceSocket& socket = *list.m_sockets[0];
    EXPECT_GE(socket.m_hSocket, 0);
    EXPECT_EQ(socket.m_dest.sin_family, 0) << "m_dest stays unset, so nothing is sent";
    CDeviceSocket again(m_sink);
    EXPECT_EQ(again.Open(missing.ifIndex), 0);
}

}  // namespace
