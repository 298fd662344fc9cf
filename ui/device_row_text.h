#pragma once

#include <QString>
#include <cstdint>

#include "protocol/codec/device_info.h"

// The texts that a device record shows in the device list and its dialogs.
QString AddressText(uint32_t networkOrder);  // "%d.%d.%d.%d", first octet first
QString MacText(const DeviceInfo_tag& device);
QString VersionText(const DeviceInfo_tag& device);
QString AddressModeText(const DeviceInfo_tag& device);
QString NameText(const DeviceInfo_tag& device);   // up to the first zero byte
QString ModelText(const DeviceInfo_tag& device);  // up to the first zero byte
