#include <algorithm>

#include "protocol/network_info.h"

namespace {

bool IsAccepted(const AdapterAddresses_tag& adapter) {
    const bool ethernetOrWireless =
        adapter.ifType == kIfTypeEthernet || adapter.ifType == kIfTypeWireless;
    return ethernetOrWireless && adapter.tunnelType == kTunnelTypeNone;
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

}  // namespace

void EnumNetworkInfo(const AdapterSnapshot_tag& snapshot,
                     std::vector<NetworkInfo_tag>& interfaces) {
    if (!snapshot.addresses || !snapshot.info) {
        return;
    }
    interfaces.clear();
    for (const AdapterAddresses_tag& adapter : *snapshot.addresses) {
        if (!IsAccepted(adapter)) {
            continue;
        }
        if (const AdapterInfo_tag* info = FindInfo(*snapshot.info, adapter.ifIndex)) {
            interfaces.push_back(MakeRecord(adapter, *info));
        }
    }
}

void EnumNetworkInfo(std::vector<NetworkInfo_tag>& interfaces) {
    EnumNetworkInfo(TakeAdapterSnapshot(), interfaces);
}
