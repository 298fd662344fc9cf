#pragma once

#include <vector>

#include "protocol/network_info.h"

class CDeviceSocket;

// The main window's owning array of device sockets, one per enumerated interface.
class CDeviceSocketList {
public:
    CDeviceSocketList();   // sets g_pDeviceSockets
    ~CDeviceSocketList();  // deletes every socket, then clears g_pDeviceSockets
    CDeviceSocketList(const CDeviceSocketList&) = delete;
    CDeviceSocketList& operator=(const CDeviceSocketList&) = delete;

    void CreateSockets();  // one socket per interface that EnumNetworkInfo lists
    void CreateSockets(const std::vector<NetworkInfo_tag>& interfaces);

    void ScanStart();  // every socket: m_bScan 1, m_nScanDelay 0
    void ScanStop();   // every socket: m_bScan 0
    void ScanStep();   // one timer tick's share of the scan

    std::vector<CDeviceSocket*> m_sockets;
};
