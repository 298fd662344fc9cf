#include "tools/cli/settings_request.h"

#include <algorithm>

#include "protocol/address_mode_rules.h"
#include "protocol/codec/device_info_text.h"

namespace {

std::optional<uint8_t> ModeOf(const DeviceInfo_tag& device, const SettingsRequest& request) {
    if (request.dhcp) {
        return kAddressModeDhcp;
    }
    if (request.FixedAddress()) {
        return kAddressModeFixed;
    }
    // Left alone, the mode is what the device showed; anything else selects neither.
    if (IsSettableAddressMode(device.ipMode)) {
        return device.ipMode;
    }
    return std::nullopt;
}

}  // namespace

std::optional<DeviceInfo_tag> ApplySettings(const DeviceInfo_tag& device,
                                            const SettingsRequest& request,
                                            SettingsFaults& faults) {
    faults = {};
    const std::optional<uint8_t> mode = ModeOf(device, request);
    faults.modeNotSettable = !mode;
    const std::string name = request.name.value_or(TextField(device.name));
    faults.name = CheckModuleName(name);
    faults.nameIsCurrent = !request.name.has_value();
    if (faults.Any()) {
        return std::nullopt;
    }
    DeviceInfo_tag record = device;
    SetAddressing(record, *mode, request.ip.value_or(device.ip), request.mask.value_or(device.mask),
                  request.gateway.value_or(device.gateway));
    record.name.fill(0);
    std::copy(name.begin(), name.end(), record.name.begin());  // at most 16 ASCII bytes
    return record;
}

bool ShowsSettings(const DeviceInfo_tag& seen, const DeviceInfo_tag& sent) {
    const bool sentDhcp = sent.ipMode == kAddressModeDhcp;
    if ((seen.ipMode == kAddressModeDhcp) != sentDhcp || seen.name != sent.name) {
        return false;
    }
    if (sentDhcp) {
        return true;  // the addresses are the DHCP server's to choose
    }
    return seen.ip == sent.ip && seen.mask == sent.mask && seen.gateway == sent.gateway;
}
