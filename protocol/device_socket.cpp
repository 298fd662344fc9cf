#include "protocol/device_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/burst_receiver.h"
#include "platform/net/multicast_group.h"
#include "platform/net/receive_options.h"
#include "platform/net/socket_api.h"
#include "protocol/codec/commands.h"
#include "protocol/protocol_logging.h"
#include "protocol/reply_parser.h"

namespace {

// Limits multicast sends to seven hops.
constexpr int kMulticastTtl = 7;

uint16_t preferredDevicePort = DEVICE_PORT;

}  // namespace

void SetPreferredDevicePort(uint16_t port) {
    preferredDevicePort = port;
}

uint16_t PreferredDevicePort() {
    return preferredDevicePort;
}

CDeviceSocket::CDeviceSocket(IDeviceSink& sink)
    : m_sink(&sink),
      m_random(SystemRandom),
      m_arrival([this](uint32_t) { return this; }),
      m_receiver(std::make_unique<CBurstReceiver>(
          [this](std::span<uint8_t> bytes, uint32_t arrivalIfIndex) {
              m_tally.Count(ParseReply(bytes.data(), static_cast<int>(bytes.size()),
                                       m_arrival(arrivalIfIndex), *m_sink));
          })) {}

// The base destructor closes the handle, which also ends every membership.
CDeviceSocket::~CDeviceSocket() {
    // Logs the counts gathered since the last summary, which would otherwise be lost with the
    // socket.
    LogReceiveSummary();
}

int CDeviceSocket::Open(uint32_t interfaceIndex) {
    m_dwInterfaceIndex = interfaceIndex;
    if (!Create(preferredDevicePort, SOCK_DGRAM, FD_READ) && !Create(0, SOCK_DGRAM, FD_READ)) {
        qCInfo(lcProtocol).nospace() << "interface " << interfaceIndex
                                     << ": no socket could be bound: " << std::strerror(errno);
        return 0;
    }
    qCDebug(lcProtocol).nospace() << "interface " << interfaceIndex << ": socket bound to port "
                                  << BoundPort();
    AllowAddressReuse(m_hSocket);
    CBurstReceiver::PrepareSocket(m_hSocket);
    ReceiveOnlyJoinedGroups(m_hSocket);
    if (!JoinMulticastGroup(m_hSocket, DISCOVERY_GROUP, interfaceIndex)) {
        qCInfo(lcProtocol).nospace()
            << "interface " << interfaceIndex << ": joining " << DISCOVERY_GROUP
            << " failed: " << std::strerror(errno) << "; nothing is sent there";
        return 0;
    }
    qCDebug(lcProtocol).nospace() << "interface " << interfaceIndex << ": joined "
                                  << DISCOVERY_GROUP;
    m_joinedInterfaces.push_back(interfaceIndex);
    SendMulticastBy(m_hSocket, DISCOVERY_GROUP, interfaceIndex, kMulticastTtl);
    m_dest = {};
    m_dest.sin_family = AF_INET;
    m_dest.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &m_dest.sin_addr);
    return 1;
}

bool CDeviceSocket::JoinGroupOn(uint32_t interfaceIndex) {
    if (m_hSocket < 0) {
        return false;
    }
    // A repeated join counts as success, so a caller can pass its full interface list, including
    // the one given to Open.
    if (std::find(m_joinedInterfaces.begin(), m_joinedInterfaces.end(), interfaceIndex) !=
        m_joinedInterfaces.end()) {
        return true;
    }
    if (!JoinMulticastGroup(m_hSocket, DISCOVERY_GROUP, interfaceIndex)) {
        qCInfo(lcProtocol).nospace()
            << "socket of interface " << m_dwInterfaceIndex << ": joining " << DISCOVERY_GROUP
            << " on interface " << interfaceIndex << " failed: " << std::strerror(errno);
        return false;
    }
    qCDebug(lcProtocol).nospace() << "socket of interface " << m_dwInterfaceIndex << " also joined "
                                  << DISCOVERY_GROUP << " on interface " << interfaceIndex;
    m_joinedInterfaces.push_back(interfaceIndex);
    return true;
}

// Asks the system instead of remembering the requested port, since Open may have fallen back to a
// chosen one.
uint16_t CDeviceSocket::BoundPort() {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (!GetSockName(reinterpret_cast<sockaddr*>(&bound), &length)) {
        return 0;
    }
    return ntohs(bound.sin_port);
}

void CDeviceSocket::SendToGroup(std::span<const uint8_t> frame) {
    // The address family is zero until Open has joined the group, so it doubles as the ready flag.
    if (m_hSocket < 0 || m_dest.sin_family != AF_INET) {
        return;
    }
    if (SendTo(frame.data(), static_cast<int>(frame.size()),
               reinterpret_cast<const sockaddr*>(&m_dest), sizeof m_dest) < 0) {
        // errno is read straight after the failed send, before another call can change it.
        m_tally.CountSendFailure(errno);
    }
}

void CDeviceSocket::SendScanRequest() {
    LogReceiveSummary();  // the cycle that this request ends
    SendToGroup(EncodeScanRequest(m_random));
}

void CDeviceSocket::LogReceiveSummary() {
    if (m_tally.Empty()) {
        return;
    }
    // Summaries with trouble are logged at info level, the rest at debug level.
    if (m_tally.HasTrouble()) {
        qCInfo(lcProtocol).noquote().nospace()
            << "socket of interface " << m_dwInterfaceIndex << ": " << m_tally.Summary();
    } else {
        qCDebug(lcProtocol).noquote().nospace()
            << "socket of interface " << m_dwInterfaceIndex << ": " << m_tally.Summary();
    }
    // Clearing here makes each summary cover just the time since the previous one.
    m_tally.Reset();
}

void CDeviceSocket::SendSetNetwork(const DeviceInfo_tag& device) {
    SendToGroup(EncodeSetNetwork(device, m_random));
}

void CDeviceSocket::SendUpdate(const DeviceInfo_tag& device, uint16_t servicePort) {
    // Sent to the group like the other commands, although it concerns one device.
    SendToGroup(EncodeUpdateOne(device, servicePort, m_random));
}

void CDeviceSocket::SendUpdateAll(uint16_t servicePort, std::span<const uint8_t> version,
                                  std::span<const uint8_t> applicableModel) {
    SendToGroup(EncodeUpdateAll(servicePort, version, applicableModel, m_random));
}

void CDeviceSocket::Close() {
    if (m_hSocket >= 0) {
        // Leaving needs a live handle, so it comes before the base class closes it.
        for (const uint32_t joined : m_joinedInterfaces) {
            LeaveMulticastGroup(m_hSocket, DISCOVERY_GROUP, joined);
        }
    }
    // Cleared even without a handle; a stale entry would make JoinGroupOn report success without
    // joining.
    m_joinedInterfaces.clear();
    CAsyncSocket::Close();
}

void CDeviceSocket::OnReceive(int errorCode) {
    m_receiver->OnReadable(m_hSocket);
    m_tally.CountOverLong(m_receiver->TakeOverLongCount());
    CAsyncSocket::OnReceive(errorCode);
}

size_t CDeviceSocket::UnparsedCount() const {
    return m_receiver->UnhandledCount();
}

void CDeviceSocket::SetArrivalResolver(ArrivalResolver resolver) {
    m_arrival = std::move(resolver);
}
