#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/net/async_socket.h"
#include "protocol/codec/device_info.h"
#include "protocol/codec/frame.h"

class CDatagramBatch;
class CDatagramQueue;
class QTimer;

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
    // Drains every waiting datagram into memory, then parses them in arrival order; a reply is
    // tied to the socket of the interface it arrived on (see CDeviceSocketList::SocketForArrival).
    // A burst too big to parse at once is parsed in slices, so the event loop keeps drawing.
    void OnReceive(int errorCode) override;

    // Also receives the group's traffic on another interface. Only the socket that holds the
    // device port needs this: group answers are addressed to that port on every interface.
    bool JoinGroupOn(uint32_t interfaceIndex);
    // Datagrams already read from the socket but not yet parsed (a big burst is parsed in slices).
    size_t UnparsedCount() const;
    // The port the socket is bound to, 0 when it has none.
    uint16_t BoundPort();
    // Seeds and tails come from here; tests put a predictable source in place.
    void SetRandomSource(RandomSource random) { m_random = std::move(random); }

    sockaddr_in m_dest{};
    int m_bScan = 0;
    int m_nScanDelay = 0;
    uint32_t m_dwInterfaceIndex = 0;  // the interface given to Open

protected:
    // Sends one finished frame to m_dest; does nothing while the socket has not joined its group.
    void SendToGroup(std::span<const uint8_t> frame);

private:
    void ConfigureMulticast();
    void EnsureReceiveQueue();
    void ParseSlice();

    RandomSource m_random;
    std::vector<uint32_t> m_joinedInterfaces;  // memberships to drop on Close
    std::unique_ptr<CDatagramBatch> m_batch;   // made at the first notification
    std::unique_ptr<CDatagramQueue> m_drained;
    size_t m_nextToParse = 0;              // in m_drained
    std::unique_ptr<QTimer> m_parseLater;  // the next slice of a big burst
};

// The port Open tries first (55356, the devices' port); tests and benchmarks on the host's own
// network move it off that fixed port.
void SetPreferredDevicePort(uint16_t port);
uint16_t PreferredDevicePort();
