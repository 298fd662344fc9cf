#include "ui/device_row_text.h"

#include <array>
#include <cstring>

#include "platform/dialog/code_page.h"

QString AddressText(uint32_t networkOrder) {
    std::array<uint8_t, 4> octets{};
    std::memcpy(octets.data(), &networkOrder, octets.size());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(octets[0])
        .arg(octets[1])
        .arg(octets[2])
        .arg(octets[3]);
}

QString MacText(const DeviceInfo_tag& device) {
    QString text;
    for (size_t i = 0; i < device.mac.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(':');
        }
        text += QStringLiteral("%1").arg(device.mac[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString VersionText(const DeviceInfo_tag& device) {
    return QStringLiteral("%1.%2.%3")
        .arg(device.version[0])
        .arg(device.version[1])
        .arg(device.version[2]);
}

QString AddressModeText(const DeviceInfo_tag& device) {
    return device.ipMode == 0 ? QStringLiteral("自动获取") : QStringLiteral("静态设置");
}

QString NameText(const DeviceInfo_tag& device) {
    return FromCodePage936(device.name);
}

QString ModelText(const DeviceInfo_tag& device) {
    return FromCodePage936(device.model);
}
