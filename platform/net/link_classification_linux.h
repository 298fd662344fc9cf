#pragma once

#include <cstdint>
#include <string_view>

// How a Linux link appears in the adapter tables: its interface and tunnel type, and its
// operational status.

struct LinkClass_tag {
    uint32_t ifType;
    uint32_t tunnelType;
};

// hardwareType: the link's ARPHRD_* value; kind: its rtnetlink link kind ("veth", "bridge",
// "vxlan", ...; empty for physical devices); wireless: whether it is an 802.11 station.
// Ethernet-framed links (physical, bridge, bond, veth, VLAN, macvlan, tap) are Ethernet unless
// wireless; Ethernet-framed tunnels (vxlan, gretap, geneve, ...) and IP tunnels are tunnels.
LinkClass_tag ClassifyLink(uint16_t hardwareType, std::string_view kind, bool wireless);

// The kernel's operstate (IF_OPER_*) as an operational status number (1 up, 2 down, ...).
int OperStatusFromOperstate(uint8_t operstate);
