#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/codec/device_info.h"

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

// The record the set-network command is built from, made from the device's record as the
// settings dialog makes it: the mode (0 DHCP, 1 fixed), the addresses (all zero for DHCP), the
// name's 17 bytes zeroed and then filled. Answers nothing, with the dialog's message in `fault`,
// when the mode or the name do not pass its validation.
std::optional<DeviceInfo_tag> ApplySettings(const DeviceInfo_tag& device,
                                            const SettingsRequest& request, std::string& fault);

// Whether a later record of the device shows what was sent: the mode, for a fixed address the
// three addresses, and the name.
bool ShowsSettings(const DeviceInfo_tag& seen, const DeviceInfo_tag& sent);
