#include "ui/update_tooltip.h"

#include <QCoreApplication>

#include "protocol/codec/device_info_text.h"

QString UpdateTooltipLine(const DeviceInfo_tag& device, const FirmwareImage_tag* image,
                          const VersionRules& rules) {
    if (image == nullptr) {
        return {};
    }
    const auto version = ImageVersion(*image);
    const auto alone = WhyNotTold(device, *image, false, rules);
    if (!version || alone == UpdateResult::NotApplicable) {
        return {};
    }
    const QString imageText = QString::fromStdString(FormatVersion(*version));
    const QString own = QString::fromStdString(FormatVersion(device.version));
    const VersionStanding standing = StandingOf(device.version, *version);
    const bool told = !alone;
    switch (standing) {
        case VersionStanding::Older:
            break;
        case VersionStanding::Current:
            return told ? QCoreApplication::translate("UpdateTooltip", "已是最新（%1），将重新安装")
                              .arg(own)
                        : QCoreApplication::translate("UpdateTooltip", "已是最新（%1），不会更新")
                              .arg(own);
        case VersionStanding::Newer:
            return told ? QCoreApplication::translate("UpdateTooltip",
                                                      "版本 %1 比固件 %2 新，将降级")
                              .arg(own, imageText)
                        : QCoreApplication::translate("UpdateTooltip",
                                                      "版本 %1 比固件 %2 新，不会更新")
                              .arg(own, imageText);
    }
    return QCoreApplication::translate("UpdateTooltip", "将从 %1 更新到 %2").arg(own, imageText);
}
