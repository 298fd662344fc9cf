#include "ui/device_row_text.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/text/code_page.h"
#include "protocol/codec/device_info_text.h"

namespace {
QString FromAscii(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Most names are plain ASCII, which reads the same in code page 936; only the others need the
// converter, whose set-up costs more than the text.
QString FromTextField(const std::array<uint8_t, 17>& field) {
    const std::string bytes = TextField(field);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
        return FromAscii(bytes);
    }
    return FromCodePage936(std::span<const char>(bytes.data(), bytes.size()));
}
}  // namespace

QString AddressText(uint32_t networkOrder) {
    return FromAscii(FormatIp(networkOrder));
}

QString MacText(const DeviceInfo_tag& device) {
    return FromAscii(FormatMac(device.mac));
}

QString VersionText(const DeviceInfo_tag& device) {
    return FromAscii(FormatVersion(device.version));
}

QString AddressModeText(const DeviceInfo_tag& device) {
    return device.ipMode == 0 ? QCoreApplication::translate("DeviceRowText", "自动获取")
                              : QCoreApplication::translate("DeviceRowText", "静态设置");
}

QString NameText(const DeviceInfo_tag& device) {
    return FromTextField(device.name);
}

QString ModelText(const DeviceInfo_tag& device) {
    return FromTextField(device.model);
}
