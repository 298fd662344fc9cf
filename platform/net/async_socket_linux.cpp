#include "platform/net/async_socket.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/net/net_logging.h"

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
    m_hSocket = ::socket(AF_INET, socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        qCInfo(lcNet) << "no socket could be made:" << std::strerror(errno);
        return false;
    }
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof bindAddress) !=
        0) {
        const int error = errno;
        qCDebug(lcNet) << "binding port" << port << "failed:" << std::strerror(error);
        Close();
        errno = error;
        return false;
    }
    if (events & FD_READ) {
        m_notifier = std::make_unique<QSocketNotifier>(m_hSocket, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReceive(0); });
    }
    return true;
}

int CAsyncSocket::SendTo(const void* buffer, int length, const sockaddr* to, socklen_t toLength,
                         int flags) {
    if (m_hSocket < 0 || length < 0) {
        return -1;
    }
    const ssize_t sent = ::sendto(m_hSocket, buffer, static_cast<size_t>(length),
                                  flags | MSG_NOSIGNAL, to, toLength);
    return static_cast<int>(sent);
}

int CAsyncSocket::ReceiveFrom(void* buffer, int length, sockaddr* from, socklen_t* fromLength,
                              int flags) {
    if (m_hSocket < 0 || length < 0) {
        return -1;
    }
    // MSG_TRUNC makes the call answer the datagram's real length, so an over-long one is seen.
    const ssize_t received = ::recvfrom(m_hSocket, buffer, static_cast<size_t>(length),
                                        flags | MSG_TRUNC, from, fromLength);
    if (received > length) {
        return -1;
    }
    return static_cast<int>(received);
}

bool CAsyncSocket::GetSockName(sockaddr* address, socklen_t* length) {
    return m_hSocket >= 0 && ::getsockname(m_hSocket, address, length) == 0;
}

void CAsyncSocket::Close() {
    // Deleting the notifier from inside its own activation is safe: Qt guards the emission.
    m_notifier.reset();
    if (m_hSocket >= 0) {
        ::close(m_hSocket);
        m_hSocket = -1;
    }
}

void CAsyncSocket::OnReceive(int /*errorCode*/) {}
