#include <arpa/inet.h>
#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/net/adapter_snapshot.h"
#include "platform/net/link_classification_linux.h"
#include "platform/net/net_logging.h"
#include "platform/net/netlink_dump_linux.h"

// The adapter tables from the kernel's routing netlink: links, their IPv4 addresses and the
// main table's default routes. Every attribute is read only within its own stated length.

namespace {

struct LinkRecord {
    uint32_t index = 0;
    uint16_t hardwareType = 0;
    std::string name;
    std::string kind;
    uint8_t operstate = IF_OPER_UNKNOWN;
    uint32_t master = 0;  // the bridge, bond or VRF it is enslaved to; 0 for none
};

struct AddressRecord {
    AdapterIpAddress_tag address;
    bool dynamic = false;
};

std::string AttributeText(const rtattr& attribute) {
    const auto* data = static_cast<const char*>(RTA_DATA(&attribute));
    const size_t length = RTA_PAYLOAD(&attribute);
    return std::string(data, strnlen(data, length));
}

template <typename T>
bool ReadAttribute(const rtattr& attribute, T& value) {
    if (RTA_PAYLOAD(&attribute) < sizeof(T)) {
        return false;
    }
    std::memcpy(&value, RTA_DATA(&attribute), sizeof(T));
    return true;
}

// Visits the attributes that follow a family header of `headerSize` bytes.
template <typename Visit>
void ForEachAttribute(const nlmsghdr& message, size_t headerSize, Visit visit) {
    if (message.nlmsg_len < NLMSG_LENGTH(headerSize)) {
        return;
    }
    const auto* first = reinterpret_cast<const rtattr*>(
        reinterpret_cast<const uint8_t*>(NLMSG_DATA(&message)) + NLMSG_ALIGN(headerSize));
    int left = static_cast<int>(message.nlmsg_len - NLMSG_LENGTH(NLMSG_ALIGN(headerSize)));
    for (const rtattr* a = first; RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        visit(*a);
    }
}

template <typename Visit>
void ForEachNested(const rtattr& parent, Visit visit) {
    int left = static_cast<int>(RTA_PAYLOAD(&parent));
    for (const rtattr* a = static_cast<const rtattr*>(RTA_DATA(&parent)); RTA_OK(a, left);
         a = RTA_NEXT(a, left)) {
        visit(*a);
    }
}

std::string LinkKind(const rtattr& linkInfo) {
    std::string kind;
    ForEachNested(linkInfo, [&](const rtattr& a) {
        if (a.rta_type == IFLA_INFO_KIND) {
            kind = AttributeText(a);
        }
    });
    return kind;
}

bool FetchLinks(std::vector<LinkRecord>& links) {
    return DumpRouteNetlink(RTM_GETLINK, AF_UNSPEC, sizeof(ifinfomsg), [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWLINK || m.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
            return;
        }
        ifinfomsg header{};
        std::memcpy(&header, NLMSG_DATA(&m), sizeof header);
        LinkRecord link;
        link.index = static_cast<uint32_t>(header.ifi_index);
        link.hardwareType = header.ifi_type;
        ForEachAttribute(m, sizeof(ifinfomsg), [&](const rtattr& a) {
            if (a.rta_type == IFLA_IFNAME) {
                link.name = AttributeText(a);
            } else if (a.rta_type == IFLA_OPERSTATE) {
                ReadAttribute(a, link.operstate);
            } else if (a.rta_type == IFLA_LINKINFO) {
                link.kind = LinkKind(a);
            } else if (a.rta_type == IFLA_MASTER) {
                ReadAttribute(a, link.master);
            }
        });
        links.push_back(std::move(link));
    });
}

uint32_t MaskOfPrefix(unsigned prefixLength) {
    if (prefixLength == 0) {
        return 0;
    }
    if (prefixLength >= 32) {
        return 0xFFFFFFFFu;
    }
    return htonl(0xFFFFFFFFu << (32 - prefixLength));
}

bool FetchAddresses(std::map<uint32_t, std::vector<AddressRecord>>& byLink) {
    return DumpRouteNetlink(RTM_GETADDR, AF_INET, sizeof(ifaddrmsg), [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWADDR || m.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) {
            return;
        }
        ifaddrmsg header{};
        std::memcpy(&header, NLMSG_DATA(&m), sizeof header);
        if (header.ifa_family != AF_INET) {
            return;
        }
        uint32_t local = 0;
        uint32_t address = 0;
        bool hasLocal = false;
        bool hasAddress = false;
        uint32_t flags = header.ifa_flags;
        ForEachAttribute(m, sizeof(ifaddrmsg), [&](const rtattr& a) {
            if (a.rta_type == IFA_LOCAL) {
                hasLocal = ReadAttribute(a, local);
            } else if (a.rta_type == IFA_ADDRESS) {
                hasAddress = ReadAttribute(a, address);
            } else if (a.rta_type == IFA_FLAGS) {
                ReadAttribute(a, flags);
            }
        });
        if (!hasLocal && !hasAddress) {
            return;
        }
        // On point-to-point links IFA_ADDRESS is the peer; IFA_LOCAL is always our own.
        AddressRecord record;
        record.address = {hasLocal ? local : address, MaskOfPrefix(header.ifa_prefixlen)};
        record.dynamic = (flags & IFA_F_PERMANENT) == 0;
        byLink[header.ifa_index].push_back(record);
    });
}

bool IsMainTableDefaultRoute(const nlmsghdr& m, const rtmsg& header) {
    if (header.rtm_family != AF_INET || header.rtm_dst_len != 0 || header.rtm_type != RTN_UNICAST) {
        return false;
    }
    uint32_t table = header.rtm_table;
    ForEachAttribute(m, sizeof(rtmsg), [&](const rtattr& a) {
        if (a.rta_type == RTA_TABLE) {
            ReadAttribute(a, table);
        }
    });
    return table == RT_TABLE_MAIN;
}

void AddMultipathGateways(const rtattr& multipath, std::map<uint32_t, std::vector<uint32_t>>& out) {
    int left = static_cast<int>(RTA_PAYLOAD(&multipath));
    for (auto* hop = static_cast<const rtnexthop*>(RTA_DATA(&multipath)); RTNH_OK(hop, left);
         left -= static_cast<int>(RTNH_ALIGN(hop->rtnh_len)), hop = RTNH_NEXT(hop)) {
        int attributesLeft = static_cast<int>(hop->rtnh_len) - static_cast<int>(RTNH_LENGTH(0));
        for (auto* a = reinterpret_cast<const rtattr*>(RTNH_DATA(hop)); RTA_OK(a, attributesLeft);
             a = RTA_NEXT(a, attributesLeft)) {
            uint32_t gateway = 0;
            if (a->rta_type == RTA_GATEWAY && ReadAttribute(*a, gateway)) {
                out[static_cast<uint32_t>(hop->rtnh_ifindex)].push_back(gateway);
            }
        }
    }
}

bool FetchGateways(std::map<uint32_t, std::vector<uint32_t>>& byLink) {
    return DumpRouteNetlink(RTM_GETROUTE, AF_INET, sizeof(rtmsg), [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWROUTE || m.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) {
            return;
        }
        rtmsg header{};
        std::memcpy(&header, NLMSG_DATA(&m), sizeof header);
        if (!IsMainTableDefaultRoute(m, header)) {
            return;
        }
        uint32_t gateway = 0;
        uint32_t outputLink = 0;
        bool hasGateway = false;
        bool hasOutput = false;
        ForEachAttribute(m, sizeof(rtmsg), [&](const rtattr& a) {
            if (a.rta_type == RTA_GATEWAY) {
                hasGateway = ReadAttribute(a, gateway);
            } else if (a.rta_type == RTA_OIF) {
                hasOutput = ReadAttribute(a, outputLink);
            } else if (a.rta_type == RTA_MULTIPATH) {
                AddMultipathGateways(a, byLink);
            }
        });
        if (hasGateway && hasOutput) {
            byLink[outputLink].push_back(gateway);
        }
    });
}

bool IsWireless(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    const std::filesystem::path link = std::filesystem::path("/sys/class/net") / name;
    std::error_code error;
    return std::filesystem::exists(link / "wireless", error) ||
           std::filesystem::exists(link / "phy80211", error);
}

AdapterAddresses_tag AddressesEntry(const LinkRecord& link,
                                    const std::vector<AddressRecord>* addresses) {
    const LinkClass_tag linkClass =
        ClassifyLink(link.hardwareType, link.kind, IsWireless(link.name));
    AdapterAddresses_tag entry;
    entry.ifIndex = link.index;
    entry.ifType = linkClass.ifType;
    entry.tunnelType = linkClass.tunnelType;
    entry.friendlyName = link.name;
    entry.operStatus = OperStatusFromOperstate(link.operstate);
    if (addresses != nullptr && !addresses->empty() && addresses->front().dynamic) {
        entry.flags |= kAdapterFlagDhcp;
    }
    return entry;
}

// A port of a bridge or bond hands its frames to its master and carries no IPv4 of its own, so
// it has no entry in the adapter-info table; its master has.
bool CarriesIpv4(const LinkRecord& link, const std::vector<LinkRecord>& links) {
    if (link.master == 0) {
        return true;
    }
    for (const LinkRecord& master : links) {
        if (master.index == link.master) {
            return master.kind != "bridge" && master.kind != "bond" && master.kind != "team";
        }
    }
    return true;
}

template <typename Map>
const typename Map::mapped_type* Lookup(const Map& map, uint32_t key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

AdapterSnapshot_tag TakeAdapterSnapshot() {
    AdapterSnapshot_tag snapshot;
    std::vector<LinkRecord> links;
    std::map<uint32_t, std::vector<AddressRecord>> addresses;
    std::map<uint32_t, std::vector<uint32_t>> gateways;
    if (!FetchLinks(links) || !FetchAddresses(addresses)) {
        qCInfo(lcNet) << "the kernel's link or address table could not be read";
        return snapshot;
    }
    std::vector<AdapterAddresses_tag> addressTable;
    for (const LinkRecord& link : links) {
        addressTable.push_back(AddressesEntry(link, Lookup(addresses, link.index)));
    }
    snapshot.addresses = std::move(addressTable);
    if (!FetchGateways(gateways)) {
        qCInfo(lcNet) << "the kernel's route table could not be read";
        return snapshot;
    }
    std::vector<AdapterInfo_tag> infoTable;
    for (const LinkRecord& link : links) {
        if (!CarriesIpv4(link, links)) {
            qCDebug(lcNet).nospace() << "link " << link.name.c_str() << " is a port of link index "
                                     << link.master << "; its addresses are its master's";
            continue;
        }
        AdapterInfo_tag info;
        info.index = link.index;
        if (const auto* own = Lookup(addresses, link.index)) {
            for (const AddressRecord& record : *own) {
                info.ipAddressList.push_back(record.address);
            }
        }
        if (const auto* own = Lookup(gateways, link.index)) {
            info.gatewayList = *own;
        }
        infoTable.push_back(std::move(info));
    }
    snapshot.info = std::move(infoTable);
    return snapshot;
}
