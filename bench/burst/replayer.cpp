#include "bench/burst/replayer.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <variant>

#include "platform/net/datagram_send.h"
#include "protocol/codec/command_decoder.h"
#include "protocol/codec/commands.h"
#include "protocol/codec/reply_encoder.h"
#include "tools/lab/lab_network.h"

namespace {

DeviceInfo_tag Module(uint32_t i) {
    DeviceInfo_tag device;
    device.mac = {0x02,
                  0xB5,
                  static_cast<uint8_t>(i >> 24),
                  static_cast<uint8_t>(i >> 16),
                  static_cast<uint8_t>(i >> 8),
                  static_cast<uint8_t>(i)};
    device.ip = htonl(0x0A4D0000u + 10 + i);
    device.mask = htonl(0xFFFF0000u);
    device.gateway = htonl(0x0A4D0001u);
    device.ipMode = static_cast<uint8_t>(i % 2);
    const std::string name = "burst_" + std::to_string(i);
    std::copy(name.begin(), name.end(), device.name.begin());
    device.version = {1, 2, static_cast<uint8_t>(i % 200)};
    return device;
}

bool IsScanRequest(uint8_t* bytes, size_t n) {
    const auto command = DecodeCommand(bytes, n);
    return command && std::holds_alternative<ScanCommand>(*command);
}

}  // namespace

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CReplayer::CReplayer(Options options) : m_options(std::move(options)) {
    for (size_t i = 0; i < m_options.modules; ++i) {
        m_replies.push_back(EncodeReply(Module(static_cast<uint32_t>(i)), 0x9E3779B9u ^ i));
    }
    m_thread = std::thread([this] { Run(); });
}

CReplayer::~CReplayer() {
    m_stop = true;
    m_thread.join();
}

bool CReplayer::WaitReady(int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs && !m_ready; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_ready;
}

bool CReplayer::OpenSocket(int& fd, uint32_t& ifIndex) const {
    ifIndex = if_nametoindex(m_options.interface.c_str());
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ifIndex == 0) {
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(DEVICE_PORT);
    ip_mreqn group{};
    inet_pton(AF_INET, DISCOVERY_GROUP, &group.imr_multiaddr);
    group.imr_ifindex = static_cast<int>(ifIndex);
    const int ttl = 7;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
           ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0 &&
           ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &group, sizeof group) == 0 &&
           ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0;
}

int64_t CReplayer::BurstEndBefore(int64_t whenNs) const {
    int64_t end = 0;
    for (size_t i = 0; i < std::min(m_requests.load(), kMaxBursts); ++i) {
        if (m_burstBeginNs[i] <= whenNs) {
            end = m_burstEndNs[i];
        }
    }
    return end;
}

void CReplayer::Answer(int fd, const sockaddr_in& to) {
    const size_t burst = m_requests.load();
    if (burst < kMaxBursts) {
        m_burstBeginNs[burst] = SteadyNowNs();
    }
    std::vector<std::span<const uint8_t>> all(m_replies.begin(), m_replies.end());
    const size_t slices = m_options.spreadMs > 0 ? static_cast<size_t>(m_options.spreadMs) : 1;
    const auto start = std::chrono::steady_clock::now();
    for (size_t slice = 0; slice < slices && !m_stop; ++slice) {
        const size_t from = all.size() * slice / slices;
        const size_t to_ = all.size() * (slice + 1) / slices;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(slice));
        m_sent += SendDatagrams(fd, std::span(all).subspan(from, to_ - from), to);
    }
    if (burst < kMaxBursts) {
        m_burstEndNs[burst] = SteadyNowNs();
    }
}

void CReplayer::Run() {
    NamespaceScope inside(m_options.deviceNamespace);
    int fd = -1;
    uint32_t ifIndex = 0;
    if (!inside.Entered() || !OpenSocket(fd, ifIndex)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    m_ready = true;
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &group.sin_addr);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.runMs);
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 20) != 1) {
            continue;
        }
        uint8_t request[1024];
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t n = ::recvfrom(fd, request, sizeof request, 0,
                                     reinterpret_cast<sockaddr*>(&sender), &length);
        if (n > 0 && IsScanRequest(request, static_cast<size_t>(n))) {
            Answer(fd, m_options.toGroup ? group : sender);
            ++m_requests;
        }
    }
    ::close(fd);
}
