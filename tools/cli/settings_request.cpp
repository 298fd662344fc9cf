#include "tools/cli/settings_request.h"

#include <algorithm>

#include "protocol/codec/device_info_text.h"
#include "protocol/module_name_rules.h"

namespace {

// The framework's range message for the address-mode radio buttons, with 0 and 1.
constexpr const char* kModeOutOfRange = "请输入一个 0 至 1 之间的整数。";

std::optional<uint8_t> ModeOf(const DeviceInfo_tag& device, const SettingsRequest& request) {
    if (request.dhcp) {
        return 0;
    }
    if (request.FixedAddress()) {
        return 1;
    }
    // Left alone, the mode is what the device showed; anything but 0 or 1 selects neither.
    if (device.ipMode <= 1) {
        return device.ipMode;
    }
    return std::nullopt;
}

}  // namespace

std::optional<DeviceInfo_tag> ApplySettings(const DeviceInfo_tag& device,
                                            const SettingsRequest& request, std::string& fault) {
    const std::optional<uint8_t> mode = ModeOf(device, request);
    if (!mode) {
        fault = kModeOutOfRange;
        return std::nullopt;
    }
    const std::string name = request.name.value_or(TextField(device.name));
    const ModuleNameFault nameFault = CheckModuleName(name);
    if (nameFault != ModuleNameFault::kNone) {
        fault = ModuleNameFaultMessage(nameFault);
        return std::nullopt;
    }
    DeviceInfo_tag record = device;
    record.ipMode = *mode;
    if (*mode == 0) {
        record.ip = record.mask = record.gateway = 0;
    } else {
        record.ip = request.ip.value_or(device.ip);
        record.mask = request.mask.value_or(device.mask);
        record.gateway = request.gateway.value_or(device.gateway);
    }
    record.name.fill(0);
    std::copy(name.begin(), name.end(), record.name.begin());  // at most 16 ASCII bytes
    return record;
}

bool ShowsSettings(const DeviceInfo_tag& seen, const DeviceInfo_tag& sent) {
    if ((seen.ipMode == 0) != (sent.ipMode == 0) || seen.name != sent.name) {
        return false;
    }
    if (sent.ipMode == 0) {
        return true;  // the addresses are the DHCP server's to choose
    }
    return seen.ip == sent.ip && seen.mask == sent.mask && seen.gateway == sent.gateway;
}
