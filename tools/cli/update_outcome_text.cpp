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

const char* CheckResultName(bool told) {
    return told ? "would-update" : ResultName(UpdateResult::NotApplicable);
}

CJsonObject TargetJson(const UpdateTarget_tag& target) {
    CJsonObject object;
    object.Text("interface", target.interfaceName)
        .Integer("ifIndex", target.ifIndex)
        .Text("mac", FormatMac(target.mac))
        .Text("ip", FormatIp(target.ip))
        .Text("model", ModelText(target.model));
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
    return TargetJson(target)
        .Text("result", ResultName(outcome.result))
        .Integer("percent", outcome.percent)
        .Decimal("seconds", Seconds(outcome))
        .ToLine();
}

QString OutcomePlainLine(const UpdateTarget_tag& target, const TargetOutcome& outcome) {
    return QStringLiteral("%1 %2 %3% %4 s\n")
        .arg(TargetPlain(target), QLatin1String(ResultName(outcome.result)))
        .arg(outcome.percent)
        .arg(Seconds(outcome), 0, 'f', 1);
}

QString CheckJsonLine(const UpdateTarget_tag& target, bool told) {
    return TargetJson(target).Text("result", CheckResultName(told)).ToLine();
}

QString CheckPlainLine(const UpdateTarget_tag& target, bool told) {
    return TargetPlain(target) + u' ' + QLatin1String(CheckResultName(told)) + u'\n';
}
