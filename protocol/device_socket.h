#pragma once

#include <cstdint>
#include <span>

#include "platform/net/async_socket.h"
#include "protocol/codec/device_info.h"

// The discovery socket of one local interface: joins 224.0.0.252 there, multicasts requests and
// commands out of it, and receives the devices' replies.
class CDeviceSocket : public CAsyncSocket {
public:
    CDeviceSocket();
    ~CDeviceSocket() override;

    int Open(uint32_t interfaceIndex);  // nonzero when bound and joined
    void SendScanRequest();
    void SendSetNetwork(const DeviceInfo_tag& device);
    void SendUpdate(const DeviceInfo_tag& device);
    void SendUpdateAll();
    void Close() override;
    void OnReceive(int errorCode) override;

    ip_mreqn m_mreq{};
    sockaddr_in m_dest{};
    int m_bScan = 0;
    int m_nScanDelay = 0;

protected:
    // Sends one finished frame to m_dest; does nothing while the socket has not joined its group.
    void SendToGroup(std::span<const uint8_t> frame);
};
