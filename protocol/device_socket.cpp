#include "protocol/device_socket.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "platform/net/datagram_batch.h"
#include "platform/net/datagram_queue.h"
#include "platform/net/multicast_options.h"
#include "platform/net/receive_options.h"
#include "protocol/codec/commands.h"
#include "protocol/device_socket_list.h"
#include "protocol/reply_parser.h"
#include "state/shared_pointers.h"

namespace {

constexpr size_t kReceiveBufferSize = 1024;  // a longer datagram is a failed receive
constexpr size_t kBatchSlots = 256;
constexpr size_t kMaxPendingDatagrams = 65536;         // read but not yet parsed; the rest waits
constexpr qint64 kParseSliceMs = 16;                   // about one frame of the screen
constexpr int kBurstReceiveBuffer = 32 * 1024 * 1024;  // room for every module of a big plant
constexpr int kMulticastTtl = 7;

uint16_t g_preferredPort = DEVICE_PORT;

in_addr DiscoveryGroup() {
    in_addr group{};
    inet_pton(AF_INET, DISCOVERY_GROUP, &group);
    return group;
}

}  // namespace

void SetPreferredDevicePort(uint16_t port) {
    g_preferredPort = port;
}

uint16_t PreferredDevicePort() {
    return g_preferredPort;
}

CDeviceSocket::CDeviceSocket() : m_random(SystemRandom) {}

// The base destructor closes the handle, which also ends every membership.
CDeviceSocket::~CDeviceSocket() = default;

int CDeviceSocket::Open(uint32_t interfaceIndex) {
    m_dwInterfaceIndex = interfaceIndex;
    if (!Create(g_preferredPort, SOCK_DGRAM, FD_READ) && !Create(0, SOCK_DGRAM, FD_READ)) {
        return 0;
    }
    AllowPortReuse(m_hSocket);
    RequestReceiveBuffer(m_hSocket, kBurstReceiveBuffer);
    EnableArrivalInterface(m_hSocket);
    // Only the group traffic of the interfaces this socket joined, not of every interface on
    // which any socket of the host joined.
    ReceiveOnlyOwnMemberships(m_hSocket);
    if (!JoinGroup(m_hSocket, DiscoveryGroup(), interfaceIndex)) {
        return 0;
    }
    m_joinedInterfaces.push_back(interfaceIndex);
    ConfigureMulticast();
    m_dest = {};
    m_dest.sin_family = AF_INET;
    m_dest.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &m_dest.sin_addr);
    return 1;
}

void CDeviceSocket::ConfigureMulticast() {
    SendGroupTrafficThrough(m_hSocket, m_dwInterfaceIndex, kMulticastTtl);
}

bool CDeviceSocket::JoinGroupOn(uint32_t interfaceIndex) {
    if (m_hSocket < 0) {
        return false;
    }
    if (std::find(m_joinedInterfaces.begin(), m_joinedInterfaces.end(), interfaceIndex) !=
        m_joinedInterfaces.end()) {
        return true;
    }
    if (!JoinGroup(m_hSocket, DiscoveryGroup(), interfaceIndex)) {
        return false;
    }
    m_joinedInterfaces.push_back(interfaceIndex);
    return true;
}

uint16_t CDeviceSocket::BoundPort() {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (!GetSockName(reinterpret_cast<sockaddr*>(&bound), &length)) {
        return 0;
    }
    return ntohs(bound.sin_port);
}

void CDeviceSocket::SendToGroup(std::span<const uint8_t> frame) {
    if (m_hSocket < 0 || m_dest.sin_family != AF_INET) {
        return;
    }
    SendTo(frame.data(), static_cast<int>(frame.size()), reinterpret_cast<const sockaddr*>(&m_dest),
           sizeof m_dest);
}

void CDeviceSocket::SendScanRequest() {
    SendToGroup(EncodeScanRequest(m_random));
}

void CDeviceSocket::SendSetNetwork(const DeviceInfo_tag& device) {
    SendToGroup(EncodeSetNetwork(device, m_random));
}

void CDeviceSocket::Close() {
    if (m_hSocket >= 0) {
        for (const uint32_t joined : m_joinedInterfaces) {
            LeaveGroup(m_hSocket, DiscoveryGroup(), joined);
        }
    }
    m_joinedInterfaces.clear();
    CAsyncSocket::Close();
}

void CDeviceSocket::EnsureReceiveQueue() {
    if (m_batch) {
        return;
    }
    m_batch = std::make_unique<CDatagramBatch>(kBatchSlots, kReceiveBufferSize);
    m_drained = std::make_unique<CDatagramQueue>();
    m_parseLater = std::make_unique<QTimer>();
    m_parseLater->setSingleShot(true);
    m_parseLater->setInterval(0);
    QObject::connect(m_parseLater.get(), &QTimer::timeout, [this] { ParseSlice(); });
}

void CDeviceSocket::OnReceive(int errorCode) {
    EnsureReceiveQueue();
    const size_t pending = m_drained->Count() - m_nextToParse;
    if (pending < kMaxPendingDatagrams) {
        m_drained->DrainFrom(m_hSocket, *m_batch, kMaxPendingDatagrams - pending);
    }
    if (!m_parseLater->isActive()) {
        ParseSlice();
    }
    CAsyncSocket::OnReceive(errorCode);
}

size_t CDeviceSocket::UnparsedCount() const {
    return m_drained ? m_drained->Count() - m_nextToParse : 0;
}

void CDeviceSocket::ParseSlice() {
    QElapsedTimer slice;
    slice.start();
    while (m_nextToParse < m_drained->Count()) {
        if (slice.elapsed() >= kParseSliceMs) {
            m_parseLater->start();
            return;
        }
        const size_t i = m_nextToParse++;
        const std::span<uint8_t> bytes = m_drained->Bytes(i);
        CDeviceSocket* owner = g_pDeviceSockets ? g_pDeviceSockets->SocketForArrival(
                                                      m_drained->EntryAt(i).arrivalIfIndex, this)
                                                : this;
        ParseReply(bytes.data(), static_cast<int>(bytes.size()), owner);
    }
    m_drained->Clear();
    m_nextToParse = 0;
}
