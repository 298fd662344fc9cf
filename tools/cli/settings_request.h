#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/codec/device_info.h"
#include "protocol/module_name_rules.h"

// What `vemo-cli set` was asked to change. Absent fields keep what the device showed, as the
// settings dialog's fields do when the operator leaves them alone.
struct SettingsRequest {
    std::array<uint8_t, 6> mac{};
    bool dhcp = false;           // --dhcp
    std::optional<uint32_t> ip;  // network order; any of the three selects a fixed address
    std::optional<uint32_t> mask;
    std::optional<uint32_t> gateway;
    std::optional<std::string> name;  // UTF-8

    bool FixedAddress() const { return ip || mask || gateway; }
};

// Why a request cannot be applied to a device, by the dialog's rules: the mode kept from the
// device is not one a command can carry, or the name to send breaks the module-name rule.
struct SettingsFaults {
    bool modeNotSettable = false;  // neither --dhcp nor a fixed address, and the device's own mode
                                   // is neither DHCP nor fixed
    ModuleNameFault name = ModuleNameFault::kNone;
    bool nameIsCurrent = false;  // the faulty name is the device's own (no new one was given)

    bool Any() const { return modeNotSettable || name != ModuleNameFault::kNone; }
};

// The record the set-network command is built from, made from the device's record as the
// settings dialog makes it: the mode (0 DHCP, 1 fixed), the addresses (all zero for DHCP), the
// name's 17 bytes zeroed and then filled. Answers nothing, with every fault in `faults`, when the
// mode or the name do not pass the dialog's validation.
std::optional<DeviceInfo_tag> ApplySettings(const DeviceInfo_tag& device,
                                            const SettingsRequest& request, SettingsFaults& faults);

// Whether a later record of the device shows what was sent: the mode, for a fixed address the
// three addresses, and the name.
bool ShowsSettings(const DeviceInfo_tag& seen, const DeviceInfo_tag& sent);
