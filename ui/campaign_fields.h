#pragma once

#include <QString>
#include <optional>

#include "firmware/campaign_rules.h"

// The update dialog's campaign fields as the operator wrote them.
struct CampaignFields {
    bool reinstall = false;
    bool serveUnlisted = false;
    QString maxParallel;     // blank: every module at once
    QString maxFail;         // blank: no limit; "5" or "10%"
    QString retries;         // blank: none
    QString confirmTimeout;  // seconds a module may take to be heard again; blank: 120
    QString canary;          // blank: no canary
    QString holdSeconds;     // blank: none; only with a canary
};

// The rules the fields give; nothing, with the message for the operator in `fault`, when one
// cannot be used.
std::optional<CampaignRules> CampaignRulesOf(const CampaignFields& fields, QString& fault);
