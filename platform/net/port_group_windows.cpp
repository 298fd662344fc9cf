#include "platform/net/port_group.h"

#include "platform/net/receive_options.h"
#include "platform/net/socket_api.h"

#include <mswsock.h>

namespace {

sockaddr_in Address(uint32_t address, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    return local;
}

SOCKET MakeSocket() {
    return WSASocketW(AF_INET, SOCK_DGRAM, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

}  // namespace

unsigned MaxSocketsPerPort() {
    return 1;
}

uint16_t FreePort(uint32_t address, uint16_t port) {
    const SOCKET probe = MakeSocket();
    if (probe == INVALID_SOCKET) {
        return 0;
    }
    sockaddr_in local = Address(address, port);
    int length = sizeof local;
    const bool bound =
        ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::closesocket(probe);
    return bound ? ntohs(local.sin_port) : 0;
}

int OpenPortGroupSocket(uint32_t address, uint16_t port, int receiveTimeoutMs) {
    const SOCKET native = MakeSocket();
    if (native == INVALID_SOCKET) {
        return -1;
    }
    const int socket = static_cast<int>(static_cast<intptr_t>(native));
    // The port is the socket's alone: nobody may bind it beside this one.
    const DWORD on = 1;
    const DWORD timeout = static_cast<DWORD>(receiveTimeoutMs);
    const sockaddr_in local = Address(address, port);
    if (::setsockopt(native, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                     sizeof on) != 0 ||
        ::setsockopt(native, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                     sizeof timeout) != 0 ||
        !EnableArrivalInterface(socket) ||
        ::bind(native, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::closesocket(native);
        return -1;
    }
    // A device that went away must not fail the next receive with its port-unreachable report.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(native, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
    return socket;
}

// Winsock does not end a waiting receive for a shutdown, and Wine lets it wait past the receive
// timeout, so an empty datagram to the socket's own port wakes it; the worker then sees its stop.
void WakeWaitingReceive(int socket) {
    const SOCKET native = NativeSocket(socket);
    sockaddr_in self{};
    int length = sizeof self;
    if (::getsockname(native, reinterpret_cast<sockaddr*>(&self), &length) == 0) {
        if (self.sin_addr.s_addr == htonl(INADDR_ANY)) {
            self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }
        ::sendto(native, "", 0, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self);
    }
    ::shutdown(native, SD_RECEIVE);
}

void CloseSocket(int socket) {
    ::closesocket(NativeSocket(socket));
}
