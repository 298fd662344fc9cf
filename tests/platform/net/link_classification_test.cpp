#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_arp.h>

#include "platform/net/adapter_snapshot.h"
#include "platform/net/link_classification_linux.h"

namespace {

struct LinkCase {
    const char* what;
    uint16_t hardwareType;
    const char* kind;
    bool wireless;
    uint32_t ifType;
    uint32_t tunnelType;
};

class LinkClassification : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkClassification, MapsTheLinkToItsAdapterType) {
    const LinkCase& c = GetParam();
    const LinkClass_tag linkClass = ClassifyLink(c.hardwareType, c.kind, c.wireless);
    EXPECT_EQ(linkClass.ifType, c.ifType) << c.what;
    EXPECT_EQ(linkClass.tunnelType, c.tunnelType) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkClassification,
    ::testing::Values(
        LinkCase{"physical ethernet", ARPHRD_ETHER, "", false, kIfTypeEthernet, kTunnelTypeNone},
        LinkCase{"veth", ARPHRD_ETHER, "veth", false, kIfTypeEthernet, kTunnelTypeNone},
        LinkCase{"bridge", ARPHRD_ETHER, "bridge", false, kIfTypeEthernet, kTunnelTypeNone},
        LinkCase{"bond", ARPHRD_ETHER, "bond", false, kIfTypeEthernet, kTunnelTypeNone},
        LinkCase{"vlan", ARPHRD_ETHER, "vlan", false, kIfTypeEthernet, kTunnelTypeNone},
        LinkCase{"wireless station", ARPHRD_ETHER, "", true, kIfTypeWireless, kTunnelTypeNone},
        LinkCase{"vxlan", ARPHRD_ETHER, "vxlan", false, kIfTypeEthernet, kTunnelTypeOther},
        LinkCase{"gretap", ARPHRD_ETHER, "gretap", false, kIfTypeEthernet, kTunnelTypeOther},
        LinkCase{"loopback", ARPHRD_LOOPBACK, "", false, kIfTypeLoopback, kTunnelTypeNone},
        LinkCase{"ppp", ARPHRD_PPP, "", false, kIfTypePpp, kTunnelTypeNone},
        LinkCase{"tun", ARPHRD_NONE, "tun", false, kIfTypeTunnel, kTunnelTypeOther},
        LinkCase{"ipip", ARPHRD_TUNNEL, "ipip", false, kIfTypeTunnel, kTunnelTypeOther},
        LinkCase{"sit", ARPHRD_SIT, "sit", false, kIfTypeTunnel, kTunnelTypeOther},
        LinkCase{"gre", ARPHRD_IPGRE, "gre", false, kIfTypeTunnel, kTunnelTypeOther},
        LinkCase{"can bus", ARPHRD_CAN, "vcan", false, kIfTypeOther, kTunnelTypeNone}));

TEST(OperStatusFromOperstate, FollowsTheKernelsOperstate) {
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_UP), kOperUp);
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_DOWN), kOperDown);
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_LOWERLAYERDOWN), kOperLowerLayerDown);
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_DORMANT), kOperDormant);
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_TESTING), kOperTesting);
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_NOTPRESENT), kOperNotPresent);
    EXPECT_EQ(OperStatusFromOperstate(IF_OPER_UNKNOWN), kOperUnknown);
    EXPECT_EQ(OperStatusFromOperstate(200), kOperUnknown);
}

}  // namespace
