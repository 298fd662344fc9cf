#include "tools/cli/update_outcome_text.h"

#include <algorithm>
#include <string_view>

#include "platform/text/code_page.h"
#include "protocol/codec/device_info_text.h"
#include "tools/cli/display_text.h"
#include "tools/cli/json_object.h"

namespace {

double Seconds(const TargetOutcome& outcome) {
    return static_cast<double>(outcome.elapsedMs) / 1000.0;
}

const char* CheckResultName(std::optional<UpdateResult> alone) {
    return alone ? UpdateResultName(*alone) : "would-update";
}

CJsonObject TargetJson(const UpdateTarget_tag& target) {
    CJsonObject object;
    object.Text("interface", target.interfaceName)
        .Integer("ifIndex", target.ifIndex)
        .Text("mac", FormatMac(target.mac))
        .Text("ip", FormatIp(target.ip))
        .Text("model", ModelText(target.model))
        .Text("version", FormatVersion(target.version));
    return object;
}

QString TargetPlain(const UpdateTarget_tag& target) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromStdString(FormatMac(target.mac)),
             QString::fromStdString(target.interfaceName),
             QString::fromStdString(FormatIp(target.ip)), ModelText(target.model));
}

}  // namespace

QString ModelText(std::span<const uint8_t> model) {
    return FromCodePage936(model);
}

QString OutcomeJsonLine(const UpdateTarget_tag& target, const TargetOutcome& outcome,
                        uint32_t attempts) {
    CJsonObject object = TargetJson(target);
    object.Text("result", UpdateResultName(outcome.result))
        .Integer("percent", outcome.percent)
        .Decimal("seconds", Seconds(outcome))
        .Integer("attempts", attempts);
    if (outcome.versionAfter) {
        object.Text("version_after", FormatVersion(*outcome.versionAfter));
    } else {
        object.Null("version_after");
    }
    return object.ToLine();
}

QString OutcomePlainLine(const UpdateTarget_tag& target, const TargetOutcome& outcome) {
    QString line = QStringLiteral("%1 %2 %3% %4 s")
                       .arg(TargetPlain(target), QLatin1String(UpdateResultName(outcome.result)))
                       .arg(outcome.percent)
                       .arg(Seconds(outcome), 0, 'f', 1);
    if (outcome.result == UpdateResult::Failed && outcome.versionAfter) {
        line += QStringLiteral(" runs %1")
                    .arg(QString::fromStdString(FormatVersion(*outcome.versionAfter)));
    }
    if (outcome.answerAlone) {
        line += QStringLiteral(
            " (confirmed by its answer alone: the image's version cannot be "
            "compared)");
    }
    return line + u'\n';
}

QString CheckJsonLine(const UpdateTarget_tag& target, std::optional<UpdateResult> alone) {
    return TargetJson(target).Text("result", CheckResultName(alone)).ToLine();
}

QString CheckPlainLine(const UpdateTarget_tag& target, std::optional<UpdateResult> alone) {
    return TargetPlain(target) + u' ' + QLatin1String(CheckResultName(alone)) + u'\n';
}
