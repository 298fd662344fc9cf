#include "bench/burst/plain_loop.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "protocol/codec/commands.h"
#include "protocol/codec/reply_decoder.h"
#include "protocol/network_info.h"

namespace {

constexpr int kQuietMs = 300;
constexpr int kMaxRunMs = 8000;

}  // namespace

int OpenPlainSocket() {
    std::vector<NetworkInfo_tag> interfaces;
    EnumNetworkInfo(interfaces);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(DEVICE_PORT);
    if (fd < 0 || interfaces.empty() ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    ip_mreqn group{};
    inet_pton(AF_INET, DISCOVERY_GROUP, &group.imr_multiaddr);
    group.imr_ifindex = static_cast<int>(interfaces.front().ifIndex);
    ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &group, sizeof group);
    return fd;
}

void SendScan(int fd) {
    const auto request = EncodeScanRequest(SystemRandom);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &to.sin_addr);
    ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

namespace {

void MergeLinear(std::vector<DeviceInfo_tag>& records, const DeviceInfo_tag& device) {
    for (DeviceInfo_tag& stored : records) {
        if (SameDevice(stored, device)) {
            stored = device;
            return;
        }
    }
    records.push_back(device);
}

bool Readable(int fd, int timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(fd + 1, &set, nullptr, nullptr, &timeout) == 1;
}

}  // namespace

size_t RunPlainLoop(const CReplayer& replayer, size_t modules) {
    const int fd = OpenPlainSocket();
    if (fd < 0) {
        return 0;
    }
    std::vector<DeviceInfo_tag> records;
    SendScan(fd);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    while (elapsedMs() < kMaxRunMs) {
        if (!Readable(fd, kQuietMs)) {
            if (replayer.RepliesSent() >= modules) {
                break;  // the burst is over and nothing more is waiting
            }
            continue;
        }
        uint8_t buffer[1024];
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, nullptr, nullptr);
        if (n <= 0) {
            continue;
        }
        if (std::optional<DeviceInfo_tag> device = DecodeReply(buffer, static_cast<size_t>(n))) {
            MergeLinear(records, *device);
        }
    }
    ::close(fd);
    return records.size();
}
