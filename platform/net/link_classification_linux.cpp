/*
 * Translates Linux link properties into the interface type, tunnel type and status numbers of the
 * adapter tables. ClassifyLink decides by hardware type first; the link kind and the wireless flag
 * matter only for Ethernet-framed links, whose hardware type alone cannot tell a tunnel from a
 * network card. The functions are pure lookups without shared state, and each has a fallback for
 * values it does not list.
 */
#include "platform/net/link_classification_linux.h"

#include <linux/if.h>
#include <linux/if_arp.h>

#include <array>

#include "platform/net/adapter_snapshot.h"

namespace {

// Ethernet-framed kinds that carry their frames inside another protocol.
constexpr std::array<std::string_view, 7> kEthernetTunnelKinds = {
    "vxlan", "gretap", "ip6gretap", "geneve", "erspan", "ip6erspan", "bareudp"};

// The whole kind must match, case included; an empty kind, as for a physical device, matches
// nothing.
bool IsEthernetTunnel(std::string_view kind) {
    for (const std::string_view tunnel : kEthernetTunnelKinds) {
        if (kind == tunnel) {
            return true;
        }
    }
    return false;
}

bool IsIpTunnel(uint16_t hardwareType) {
    switch (hardwareType) {
        case ARPHRD_NONE:  // tun, wireguard
        case ARPHRD_TUNNEL:
        case ARPHRD_TUNNEL6:
        case ARPHRD_SIT:
        case ARPHRD_IPGRE:
        case ARPHRD_IP6GRE:
        case ARPHRD_IPDDP:
            return true;
        default:
            return false;
    }
}

}  // namespace

LinkClass_tag ClassifyLink(uint16_t hardwareType, std::string_view kind, bool wireless) {
    switch (hardwareType) {
        case ARPHRD_LOOPBACK:
            return {kIfTypeLoopback, kTunnelTypeNone};
        case ARPHRD_PPP:
            return {kIfTypePpp, kTunnelTypeNone};
        case ARPHRD_ETHER:
            // Tested before the wireless flag, so a tunnel kind wins over it. A "vxlan" link keeps
            // the Ethernet interface type and is marked as a tunnel through the second field,
            // unlike the IP tunnels below, which get the tunnel interface type as well.
            if (IsEthernetTunnel(kind)) {
                return {kIfTypeEthernet, kTunnelTypeOther};
            }
            return {wireless ? kIfTypeWireless : kIfTypeEthernet, kTunnelTypeNone};
        default:
            break;
    }
    if (IsIpTunnel(hardwareType)) {
        return {kIfTypeTunnel, kTunnelTypeOther};
    }
    return {kIfTypeOther, kTunnelTypeNone};
}

int OperStatusFromOperstate(uint8_t operstate) {
    switch (operstate) {
        case IF_OPER_UP:
            return kOperUp;
        case IF_OPER_DOWN:
            return kOperDown;
        case IF_OPER_TESTING:
            return kOperTesting;
        case IF_OPER_DORMANT:
            return kOperDormant;
        case IF_OPER_NOTPRESENT:
            return kOperNotPresent;
        case IF_OPER_LOWERLAYERDOWN:
            return kOperLowerLayerDown;
        // Takes in IF_OPER_UNKNOWN, which drivers that do not report a state leave in place, as
        // well as values not listed above.
        default:
            return kOperUnknown;
    }
}
