#include "tools/cli/update_outcome_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <string_view>

#include "platform/text/code_page.h"
#include "protocol/codec/device_info_text.h"
#include "tools/cli/display_text.h"

namespace {

double Seconds(const TargetOutcome& outcome) {
    return static_cast<double>(outcome.elapsedMs) / 1000.0;
}

}  // namespace

QString ModelText(std::span<const uint8_t> model) {
    return FromCodePage936(model);
}

const char* ResultName(UpdateResult result) {
    switch (result) {
        case UpdateResult::Updating:
            return "updating";
        case UpdateResult::Updated:
            return "updated";
        case UpdateResult::Failed:
            return "failed";
        case UpdateResult::Timeout:
            return "timeout";
        case UpdateResult::NotApplicable:
            return "not-applicable";
        case UpdateResult::Interrupted:
            return "interrupted";
    }
    return "updating";
}

QString OutcomeJsonLine(const UpdateTarget_tag& target, const TargetOutcome& outcome) {
    const QJsonObject object{
        {QStringLiteral("interface"), QString::fromStdString(target.interfaceName)},
        {QStringLiteral("ifIndex"), static_cast<qint64>(target.ifIndex)},
        {QStringLiteral("mac"), QString::fromStdString(FormatMac(target.mac))},
        {QStringLiteral("ip"), QString::fromStdString(FormatIp(target.ip))},
        {QStringLiteral("model"), ModelText(target.model)},
        {QStringLiteral("result"), QLatin1String(ResultName(outcome.result))},
        {QStringLiteral("percent"), static_cast<qint64>(outcome.percent)},
        {QStringLiteral("seconds"), Seconds(outcome)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

QString OutcomePlainLine(const UpdateTarget_tag& target, const TargetOutcome& outcome) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6% %7 s\n")
        .arg(QString::fromStdString(FormatMac(target.mac)),
             QString::fromStdString(target.interfaceName),
             QString::fromStdString(FormatIp(target.ip)), ModelText(target.model),
             QLatin1String(ResultName(outcome.result)))
        .arg(outcome.percent)
        .arg(Seconds(outcome), 0, 'f', 1);
}
