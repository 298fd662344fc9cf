#include "platform/net/async_socket.h"

#include <mswsock.h>

#include <QSocketNotifier>

namespace {

bool FillBindAddress(unsigned port, const char* address, sockaddr_in& out) {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    if (address == nullptr) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, address, &out.sin_addr) == 1;
}

bool MakeNonBlocking(SOCKET socket) {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}

// Without this, an ICMP "port unreachable" for an earlier send fails the next receive with
// WSAECONNRESET, and a device that went away would stall the socket's reading.
void IgnorePortUnreachable(SOCKET socket) {
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
}

}  // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() {
    // The derived part is gone already, so only the base close can run here.
    CAsyncSocket::Close();
}

bool CAsyncSocket::Create(unsigned port, int socketType, long events, const char* address) {
    if (m_hSocket >= 0 || port > 0xFFFF) {
        return false;
    }
    sockaddr_in bindAddress{};
    if (!FillBindAddress(port, address, bindAddress)) {
        return false;
    }
    // Not inherited by child processes, like a close-on-exec descriptor.
    const SOCKET socket =
        WSASocketW(AF_INET, socketType, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        return false;
    }
    m_hSocket = static_cast<int>(static_cast<intptr_t>(socket));
    if (!MakeNonBlocking(socket)) {
        Close();
        return false;
    }
    if (socketType == SOCK_DGRAM) {
        IgnorePortUnreachable(socket);
    }
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof bindAddress) != 0) {
        Close();
        return false;
    }
    if (events & FD_READ) {
        m_notifier =
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(socket), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReceive(0); });
    }
    return true;
}

int CAsyncSocket::SendTo(const void* buffer, int length, const sockaddr* to, socklen_t toLength,
                         int flags) {
    if (m_hSocket < 0 || length < 0) {
        return -1;
    }
    return ::sendto(NativeSocket(m_hSocket), static_cast<const char*>(buffer), length, flags, to,
                    toLength);
}

int CAsyncSocket::ReceiveFrom(void* buffer, int length, sockaddr* from, socklen_t* fromLength,
                              int flags) {
    if (m_hSocket < 0 || length < 0) {
        return -1;
    }
    // A datagram longer than the buffer fails with WSAEMSGSIZE; its rest is discarded.
    const int received = ::recvfrom(NativeSocket(m_hSocket), static_cast<char*>(buffer), length,
                                    flags, from, fromLength);
    return received == SOCKET_ERROR ? -1 : received;
}

bool CAsyncSocket::GetSockName(sockaddr* address, socklen_t* length) {
    return m_hSocket >= 0 && ::getsockname(NativeSocket(m_hSocket), address, length) == 0;
}

void CAsyncSocket::Close() {
    // Deleting the notifier from inside its own activation is safe: Qt guards the emission.
    m_notifier.reset();
    if (m_hSocket >= 0) {
        ::closesocket(NativeSocket(m_hSocket));
        m_hSocket = -1;
    }
}

void CAsyncSocket::OnReceive(int /*errorCode*/) {}
