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
    return CJsonObject()
        .Text("interface", target.interfaceName)
        .Integer("ifIndex", target.ifIndex)
        .Text("mac", FormatMac(target.mac))
        .Text("ip", FormatIp(target.ip))
        .Text("model", ModelText(target.model))
        .Text("result", ResultName(outcome.result))
        .Integer("percent", outcome.percent)
        .Decimal("seconds", Seconds(outcome))
        .ToLine();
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
