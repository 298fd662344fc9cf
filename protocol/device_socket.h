#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/net/async_socket.h"
#include "protocol/codec/device_info.h"
#include "protocol/codec/frame.h"
#include "protocol/device_sink.h"
#include "protocol/receive_tally.h"

class CBurstReceiver;

// The discovery socket of one local interface: joins 224.0.0.252 there, multicasts requests and
// commands out of it, and receives the devices' replies, whose records go to the sink it is
// given.
class CDeviceSocket : public CAsyncSocket {
public:
    explicit CDeviceSocket(IDeviceSink& sink);
    ~CDeviceSocket() override;

    int Open(uint32_t interfaceIndex);  // nonzero when bound and joined
    void SendScanRequest();
    void SendSetNetwork(const DeviceInfo_tag& device);
    // The update commands lead the devices to the firmware service listening on servicePort;
    // update-all names the image's version and applicable model as the image holds them.
    void SendUpdate(const DeviceInfo_tag& device, uint16_t servicePort);
    void SendUpdateAll(uint16_t servicePort, std::span<const uint8_t> version,
                       std::span<const uint8_t> applicableModel);
    void Close() override;
    // Drains every waiting datagram into memory, then parses them in arrival order (a burst too
    // big to parse at once in slices, so the event loop keeps drawing); a reply is tied to the
    // socket the arrival resolver names for the interface it arrived on.
    void OnReceive(int errorCode) override;

    // Names the socket a reply that arrived on an interface belongs to; until one is set, this
    // socket itself.
    using ArrivalResolver = std::function<CDeviceSocket*(uint32_t arrivalIfIndex)>;
    void SetArrivalResolver(ArrivalResolver resolver);
    // Records parsed from now on go to `sink` (one that forwards to the old sink, say).
    void DeliverTo(IDeviceSink& sink) { m_sink = &sink; }

    // Also receives the group's traffic on another interface. Only the socket that holds the
    // device port needs this: group answers are addressed to that port on every interface.
    bool JoinGroupOn(uint32_t interfaceIndex);
    // Datagrams already read from the socket but not yet parsed (a big burst is parsed in slices).
    size_t UnparsedCount() const;
    // The interfaces whose group this socket joined, the one given to Open first.
    const std::vector<uint32_t>& JoinedInterfaces() const { return m_joinedInterfaces; }
    // Logs what was received, dropped by reason and failed to send since the last summary, if
    // anything; every scan request and the socket's end log one too.
    void LogReceiveSummary();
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
    IDeviceSink* m_sink;  // never null
    RandomSource m_random;
    CReceiveTally m_tally;  // since the last scan request
    ArrivalResolver m_arrival;
    std::vector<uint32_t> m_joinedInterfaces;  // memberships to drop on Close
    std::unique_ptr<CBurstReceiver> m_receiver;
};

// The port Open tries first (55356, the devices' port); tests and benchmarks on the host's own
// network move it off that fixed port.
void SetPreferredDevicePort(uint16_t port);
uint16_t PreferredDevicePort();
