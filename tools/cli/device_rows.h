#pragma once

#include <QString>

#include "protocol/codec/device_info.h"
#include "protocol/network_info.h"

// One found device as the command-line tool prints it. Scripts rely on these column names.
struct DeviceRow {
    QString interface;  // the local interface the device answered on
    uint32_t ifIndex = 0;
    QString mac;      // "00:1A:2B:3C:4D:5E"
    QString name;     // decoded from GBK
    QString model;    // decoded from GBK
    QString version;  // "1.2.10"
    QString ip;
    QString mask;
    QString gateway;
    int ipMode = 0;  // 0 DHCP, 1 fixed; modules may report others
};

DeviceRow RowOf(const DeviceInfo_tag& device, const NetworkInfo_tag* network);
