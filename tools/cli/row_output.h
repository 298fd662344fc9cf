#pragma once

#include <QString>
#include <vector>

#include "tools/cli/device_rows.h"

// The three ways vemo-cli prints devices. Every one has the same columns in the same order:
// interface, ifIndex, mac, name, model, version, ip, mask, gateway, ipMode.

QString FormatTable(const std::vector<DeviceRow>& rows);  // aligned, with a header line
QString FormatJson(const std::vector<DeviceRow>& rows);   // one array of objects
QString FormatCsv(const std::vector<DeviceRow>& rows);    // a header line, RFC 4180 quoting
