#include "protocol/set_network_entry.h"

#include "platform/text/code_page.h"
#include "protocol/codec/device_info_text.h"

namespace {

std::string Decoded(const std::array<uint8_t, 17>& field) {
    const std::string bytes = TextField(field);
    return FromCodePage936(std::span<const char>(bytes.data(), bytes.size())).toStdString();
}

std::string SettingsText(const DeviceInfo_tag& record) {
    return AddressingText(record) + ", name " + Decoded(record.name);
}

}  // namespace

// Any mode but 0 is a fixed address, as the window shows it.
std::string AddressingText(const DeviceInfo_tag& record) {
    if (record.ipMode == 0) {
        return "dhcp";
    }
    return "static " + FormatIp(record.ip) + " mask " + FormatIp(record.mask) + " gateway " +
           FormatIp(record.gateway);
}

std::string ModelForHistory(const DeviceInfo_tag& record) {
    return Decoded(record.model);
}

HistoryEntry SetNetworkEntry(const DeviceInfo_tag& reported, const DeviceInfo_tag& sent,
                             const std::string& interfaceName) {
    HistoryEntry entry;
    entry.interface = interfaceName;
    entry.mac = FormatMac(reported.mac);
    entry.address = FormatIp(reported.ip);
    entry.model = ModelForHistory(reported);
    entry.action = "set-network";
    entry.before = SettingsText(reported);
    entry.after = SettingsText(sent);
    entry.result = "sent";
    return entry;
}
