#include <algorithm>

#include "protocol/codec/device_info_text.h"
#include "protocol/network_info.h"
#include "protocol/protocol_logging.h"

namespace {

// Why an adapter is not scanned; null when it is.
const char* SkipReason(const AdapterAddresses_tag& adapter) {
    if (adapter.ifType != kIfTypeEthernet && adapter.ifType != kIfTypeWireless) {
        return "neither Ethernet nor wireless";
    }
    if (adapter.tunnelType != kTunnelTypeNone) {
        return "a tunnel";
    }
    return nullptr;
}

const AdapterInfo_tag* FindInfo(const std::vector<AdapterInfo_tag>& info, uint32_t index) {
    const auto found = std::find_if(info.begin(), info.end(),
                                    [index](const AdapterInfo_tag& i) { return i.index == index; });
    return found == info.end() ? nullptr : &*found;
}

NetworkInfo_tag MakeRecord(const AdapterAddresses_tag& adapter, const AdapterInfo_tag& info) {
    NetworkInfo_tag record;
    record.name = adapter.friendlyName;
    if (!info.ipAddressList.empty()) {
        record.ip = info.ipAddressList.front().address;
        record.mask = info.ipAddressList.front().mask;
    }
    if (!info.gatewayList.empty()) {
        record.gateway = info.gatewayList.front();
    }
    record.dhcp = (adapter.flags & kAdapterFlagDhcp) ? 1 : 0;
    record.operStatus = adapter.operStatus;
    record.ifIndex = adapter.ifIndex;
    return record;
}

QString Ipv4Text(uint32_t networkOrder) {
    return QString::fromStdString(FormatIp(networkOrder));
}

void LogUsed(const NetworkInfo_tag& record) {
    const QString name = QString::fromStdString(record.name);
    if (record.operStatus != kOperUp) {
        qCInfo(lcProtocol).noquote().nospace()
            << "interface " << name << " (index " << record.ifIndex << ") is used but its link is "
            << (record.operStatus == kOperDown ? "down" : "not up") << " (status "
            << record.operStatus << "): no module can answer there";
    }
    qCDebug(lcProtocol).noquote().nospace()
        << "interface " << name << " (index " << record.ifIndex
        << ") used: " << (record.ip != 0 ? Ipv4Text(record.ip) : QStringLiteral("no IPv4 address"))
        << " mask " << Ipv4Text(record.mask) << (record.dhcp ? ", by DHCP" : "");
}

void LogSkipped(const AdapterAddresses_tag& adapter, const char* reason) {
    qCDebug(lcProtocol).noquote().nospace()
        << "interface " << QString::fromStdString(adapter.friendlyName) << " (index "
        << adapter.ifIndex << ", type " << adapter.ifType << ") skipped: " << reason;
}

}  // namespace

void EnumNetworkInfo(const AdapterSnapshot_tag& snapshot,
                     std::vector<NetworkInfo_tag>& interfaces) {
    if (!snapshot.addresses || !snapshot.info) {
        qCInfo(lcProtocol) << "no interface enumerated: the adapter tables could not be read";
        return;
    }
    interfaces.clear();
    for (const AdapterAddresses_tag& adapter : *snapshot.addresses) {
        if (const char* reason = SkipReason(adapter)) {
            LogSkipped(adapter, reason);
            continue;
        }
        const AdapterInfo_tag* info = FindInfo(*snapshot.info, adapter.ifIndex);
        if (info == nullptr) {
            LogSkipped(adapter, "no IPv4 of its own (a port of a bridge or bond)");
            continue;
        }
        interfaces.push_back(MakeRecord(adapter, *info));
        LogUsed(interfaces.back());
    }
    if (interfaces.empty()) {
        qCInfo(lcProtocol) << "no Ethernet or wireless interface to scan";
    }
}

void EnumNetworkInfo(std::vector<NetworkInfo_tag>& interfaces) {
    EnumNetworkInfo(TakeAdapterSnapshot(), interfaces);
}
