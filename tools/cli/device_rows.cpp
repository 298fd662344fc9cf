/*
 * Turns a device's binary record into display strings, decoding its name and model from code page
 * 936.
 */
#include "tools/cli/device_rows.h"

#include "platform/text/code_page.h"
#include "protocol/codec/device_info_text.h"

DeviceRow RowOf(const DeviceInfo_tag& device, const NetworkInfo_tag* network) {
    DeviceRow row;
    // A null network is allowed: the interface name then stays empty and the index 0, while the
    // device's own fields are still filled.
    if (network != nullptr) {
        row.interface = QString::fromStdString(network->name);
        row.ifIndex = network->ifIndex;
    }
    row.mac = QString::fromStdString(FormatMac(device.mac));
    row.name = FromCodePage936(TextField(device.name));
    row.model = FromCodePage936(TextField(device.model));
    row.version = QString::fromStdString(FormatVersion(device.version));
    row.ip = QString::fromStdString(FormatIp(device.ip));
    row.mask = QString::fromStdString(FormatIp(device.mask));
    row.gateway = QString::fromStdString(FormatIp(device.gateway));
    row.ipMode = device.ipMode;
    return row;
}
