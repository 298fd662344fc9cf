#include "ui/campaign_fields.h"

#include <QCoreApplication>

namespace {

constexpr uint kMaxParallel = 65535;
constexpr uint kMaxRetries = 100;
constexpr uint kMaxHoldSeconds = 24 * 3600;
constexpr uint kMaxConfirmSeconds = 24 * 3600;

// A blank field is `blank`; otherwise a whole number from `least` to `most`.
std::optional<uint> WholeNumber(const QString& text, uint least, uint most, uint blank) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return blank;
    }
    bool ok = false;
    const uint value = trimmed.toUInt(&ok);
    if (!ok || !trimmed[0].isDigit() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<CampaignRules> CampaignRulesOf(const CampaignFields& fields, QString& fault) {
    CampaignRules rules;
    rules.versions.reinstall = fields.reinstall;
    rules.serveUnlisted = fields.serveUnlisted;
    const auto parallel = WholeNumber(fields.maxParallel, 1, kMaxParallel, 0);
    if (!parallel) {
        fault = QCoreApplication::translate("CampaignFields",
                                            "同时升级数须为 1 至 %1 之间的整数，或留空")
                    .arg(kMaxParallel);
        return std::nullopt;
    }
    rules.waves.maxParallel = *parallel;
    const auto retries = WholeNumber(fields.retries, 0, kMaxRetries, 0);
    if (!retries) {
        fault =
            QCoreApplication::translate("CampaignFields", "重试次数须为 0 至 %1 之间的整数，或留空")
                .arg(kMaxRetries);
        return std::nullopt;
    }
    rules.waves.retries = *retries;
    const auto canary = WholeNumber(fields.canary, 1, kMaxParallel, 0);
    if (!canary) {
        fault = QCoreApplication::translate("CampaignFields",
                                            "先行升级数须为 1 至 %1 之间的整数，或留空")
                    .arg(kMaxParallel);
        return std::nullopt;
    }
    const auto hold = WholeNumber(fields.holdSeconds, 0, kMaxHoldSeconds, 0);
    if (!hold || (*hold > 0 && *canary == 0)) {
        fault = QCoreApplication::translate(
                    "CampaignFields", "观察秒数须为 0 至 %1 之间的整数，且须先填先行升级数，或留空")
                    .arg(kMaxHoldSeconds);
        return std::nullopt;
    }
    rules.canary = *canary;
    rules.holdMs = int64_t{*hold} * 1000;
    const uint defaultConfirm = static_cast<uint>(CampaignRules{}.confirmMs / 1000);
    const auto confirm = WholeNumber(fields.confirmTimeout, 1, kMaxConfirmSeconds, defaultConfirm);
    if (!confirm) {
        fault = QCoreApplication::translate("CampaignFields",
                                            "确认超时须为 1 至 %1 之间的整数（秒），或留空")
                    .arg(kMaxConfirmSeconds);
        return std::nullopt;
    }
    rules.confirmMs = int64_t{*confirm} * 1000;
    if (!fields.maxFail.trimmed().isEmpty()) {
        const auto limit = ParseFailLimit(fields.maxFail.trimmed().toStdString());
        if (!limit) {
            fault = QCoreApplication::translate(
                "CampaignFields", "失败上限须为正整数（如 5）或百分比（如 10%），或留空");
            return std::nullopt;
        }
        rules.waves.failLimited = true;
        rules.waves.maxFail = *limit;
    }
    return rules;
}
