#include "tools/devsim/discovery_endpoint.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "protocol/codec/commands.h"
#include "tools/devsim/monotonic_clock.h"

namespace {

constexpr int kBufferBytes = 4 * 1024 * 1024;  // a burst of thousands of replies fits
constexpr size_t kBatch = 256;                 // datagrams per sendmmsg
constexpr size_t kLargestDatagram = 65536;

void SetIntOption(int fd, int level, int name, int value) {
    setsockopt(fd, level, name, &value, sizeof value);
}

// As root the limits of net.core.*mem_max do not apply; otherwise take what the system allows.
void AskForLargeBuffers(int fd) {
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kBufferBytes, sizeof kBufferBytes) != 0) {
        SetIntOption(fd, SOL_SOCKET, SO_RCVBUF, kBufferBytes);
    }
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &kBufferBytes, sizeof kBufferBytes) != 0) {
        SetIntOption(fd, SOL_SOCKET, SO_SNDBUF, kBufferBytes);
    }
}

bool JoinGroup(int fd, unsigned ifIndex) {
    ip_mreqn request{};
    inet_pton(AF_INET, DISCOVERY_GROUP, &request.imr_multiaddr);
    request.imr_ifindex = static_cast<int>(ifIndex);
    return setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

unsigned ArrivalInterface(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            return static_cast<unsigned>(info.ipi_ifindex);
        }
    }
    return 0;
}

}  // namespace

DiscoveryEndpoint::~DiscoveryEndpoint() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool DiscoveryEndpoint::Open(const std::vector<LocalInterface>& interfaces, std::string& error,
                             std::vector<std::string>& skipped) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Shared with the PC program or other simulators in the same namespace.
    SetIntOption(m_fd, SOL_SOCKET, SO_REUSEADDR, 1);
    AskForLargeBuffers(m_fd);
    SetIntOption(m_fd, IPPROTO_IP, IP_PKTINFO, 1);
    // Only the groups joined here, on the interfaces joined here; and not our own group answers.
    SetIntOption(m_fd, IPPROTO_IP, IP_MULTICAST_ALL, 0);
    SetIntOption(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, 0);
    SetIntOption(m_fd, IPPROTO_IP, IP_MULTICAST_TTL, 7);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(DEVICE_PORT);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error = "bind to port " + std::to_string(DEVICE_PORT) + ": " + std::strerror(errno);
        return false;
    }
    size_t joined = 0;
    for (const LocalInterface& interface : interfaces) {
        if (JoinGroup(m_fd, interface.index)) {
            ++joined;
        } else {
            skipped.push_back(interface.name + ": " + std::strerror(errno));
        }
    }
    if (joined == 0) {
        error = std::string("joined ") + DISCOVERY_GROUP + " on no interface";
        return false;
    }
    return true;
}

bool DiscoveryEndpoint::Receive(ReceivedDatagram& datagram) {
    datagram.bytes.resize(kLargestDatagram);
    iovec vector{datagram.bytes.data(), datagram.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &datagram.from;
    message.msg_namelen = sizeof datagram.from;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(m_fd, &message, MSG_TRUNC);
    if (size < 0) {
        return false;
    }
    datagram.receivedUs = MonotonicUs();
    datagram.size = static_cast<size_t>(size);
    datagram.bytes.resize(std::min(datagram.size, kLargestDatagram));
    datagram.ifIndex = ArrivalInterface(message);
    return true;
}

void DiscoveryEndpoint::Queue(int64_t dueMs, std::vector<uint8_t> bytes, const Destination& to) {
    m_outbox.emplace(dueMs, Outgoing{std::move(bytes), to});
}

int64_t DiscoveryEndpoint::NextDueMs() const {
    return m_outbox.empty() ? INT64_MAX : m_outbox.begin()->first;
}

bool DiscoveryEndpoint::Flush(int64_t nowMs) {
    while (!m_outbox.empty() && m_outbox.begin()->first <= nowMs) {
        mmsghdr messages[kBatch]{};
        iovec vectors[kBatch];
        alignas(cmsghdr) char controls[kBatch][CMSG_SPACE(sizeof(in_pktinfo))];
        size_t count = 0;
        for (auto at = m_outbox.begin();
             at != m_outbox.end() && at->first <= nowMs && count < kBatch; ++at, ++count) {
            Outgoing& out = at->second;
            vectors[count] = {out.bytes.data(), out.bytes.size()};
            msghdr& message = messages[count].msg_hdr;
            message.msg_name = &out.to.address;
            message.msg_namelen = sizeof out.to.address;
            message.msg_iov = &vectors[count];
            message.msg_iovlen = 1;
            if (out.to.ifIndex != 0) {
                // Out of the interface the request came in on, whatever the routes say.
                message.msg_control = controls[count];
                message.msg_controllen = sizeof controls[count];
                cmsghdr* c = CMSG_FIRSTHDR(&message);
                c->cmsg_level = IPPROTO_IP;
                c->cmsg_type = IP_PKTINFO;
                c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                in_pktinfo info{};
                info.ipi_ifindex = static_cast<int>(out.to.ifIndex);
                std::memcpy(CMSG_DATA(c), &info, sizeof info);
            }
        }
        const int sent = sendmmsg(m_fd, messages, static_cast<unsigned>(count), 0);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        // A datagram the system refuses (no route, a full device queue) is dropped, as a device
        // would drop it.
        const size_t done = sent <= 0 ? 1 : static_cast<size_t>(sent);
        m_outbox.erase(m_outbox.begin(), std::next(m_outbox.begin(), static_cast<long>(done)));
    }
    return false;
}
