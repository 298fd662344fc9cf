#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/device_sink.h"
#include "protocol/network_info.h"

class CDeviceSocket;

// An owning array of device sockets, one per enumerated interface: the main window's, or a
// command's. Every socket of the list hands its records to the list's sink.
class CDeviceSocketList {
public:
    explicit CDeviceSocketList(IDeviceSink& sink);
    ~CDeviceSocketList();  // deletes every socket
    CDeviceSocketList(const CDeviceSocketList&) = delete;
    CDeviceSocketList& operator=(const CDeviceSocketList&) = delete;

    void CreateSockets();  // one socket per interface that EnumNetworkInfo lists
    // In the given order; a socket that fails to open stays in the list. The socket that got the
    // device port then joins the group on every other interface too, so that group answers
    // arriving anywhere are read; each socket resolves arrivals through SocketForArrival, so a
    // reply is tied to its own interface's socket.
    void CreateSockets(const std::vector<NetworkInfo_tag>& interfaces);

    void ScanStart();  // every socket: m_bScan 1, m_nScanDelay 0
    void ScanStop();   // every socket: m_bScan 0, and its receive summary logged
    void ScanStep();   // one timer tick's share of the scan
    // Update-all through every socket (see CDeviceSocket::SendUpdateAll).
    void SendUpdateAll(uint16_t servicePort, std::span<const uint8_t> version,
                       std::span<const uint8_t> applicableModel);

    // The socket of the interface a datagram arrived on; `receiver` when no socket of the list
    // belongs to that interface (or the interface is unknown, 0).
    CDeviceSocket* SocketForArrival(uint32_t arrivalIfIndex, CDeviceSocket* receiver) const;

    // Records parsed from now on, by the sockets there are and those made later, go to `sink`.
    void DeliverTo(IDeviceSink& sink);

    std::vector<CDeviceSocket*> m_sockets;

private:
    IDeviceSink* m_sink;  // never null
};
