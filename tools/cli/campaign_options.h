#pragma once

#include <QCommandLineParser>

#include "firmware/campaign_rules.h"

// update's campaign options: --reinstall, --allow-downgrade, --max-parallel N, --max-fail N|N%,
// --retry K, --serve-unlisted. False, with the message on standard error, for a value that
// cannot be used.
void AddCampaignOptions(QCommandLineParser& parser);
bool ReadCampaignOptions(const QCommandLineParser& parser, CampaignRules& out);
