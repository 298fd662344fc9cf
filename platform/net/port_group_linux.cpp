/*
 * Shares one UDP port between several workers' sockets, among which the kernel spreads unicast
 * datagrams. A port is probed first, and each socket of the group is then opened on the number the
 * probe gave. The probe sets no SO_REUSEPORT, so its bind fails while another socket holds the
 * port.
 */
#include "platform/net/port_group.h"

#include <sys/time.h>
#include <unistd.h>

#include <climits>

#include "platform/net/receive_options.h"
#include "platform/net/socket_api.h"

namespace {

sockaddr_in Address(uint32_t address, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    return local;
}

}  // namespace

unsigned MaxSocketsPerPort() {
    return UINT_MAX;
}

uint16_t FreePort(uint32_t address, uint16_t port) {
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return 0;
    }
    // For port 0 the kernel picks a number at bind, and getsockname writes it back over local.
    sockaddr_in local = Address(address, port);
    socklen_t length = sizeof local;
    const bool bound =
        ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(probe);
    return bound ? ntohs(local.sin_port) : 0;
}

int OpenPortGroupSocket(uint32_t address, uint16_t port, int receiveTimeoutMs) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    // 1500 ms becomes 1 s and 500000 us; a timeout of 0 would wait without limit.
    const timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
    const sockaddr_in local = Address(address, port);
    // SO_REUSEPORT must be set before bind, and on every socket of the group, or the second bind
    // fails.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        !EnableArrivalInterface(fd) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void WakeWaitingReceive(int socket) {
    ::shutdown(socket, SHUT_RD);
}

void CloseSocket(int socket) {
    ::close(socket);
}
