#pragma once

#include "platform/net/socket_api.h"

#include <memory>

class QSocketNotifier;

#ifndef _WIN32
// Which notifications a socket asks for; only reading matters for datagram sockets. Winsock
// defines the same names with the same values.
enum SocketEvent : long {
    FD_READ = 0x01,
    FD_WRITE = 0x02,
    FD_OOB = 0x04,
    FD_ACCEPT = 0x08,
    FD_CONNECT = 0x10,
    FD_CLOSE = 0x20,
    FD_ALL_EVENTS = 0x3F,
};
#endif

// A non-blocking socket whose readiness arrives on the user-interface thread's event loop and
// calls the virtual OnReceive there. The descriptor is close-on-exec. Of the events only FD_READ
// is delivered: a datagram socket is always writable, so the others would only spin the loop.
class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();  // closes the socket
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Makes the socket, registers for read notifications and binds it to every local address on
    // the port (0: the system chooses), or to the given dotted address. When the bind fails, the
    // virtual Close runs and false is the answer. A socket that is already open answers false.
    bool Create(unsigned port = 0, int socketType = SOCK_DGRAM, long events = FD_READ,
                const char* address = nullptr);
    int SendTo(const void* buffer, int length, const sockaddr* to, socklen_t toLength,
               int flags = 0);
    // -1 when nothing could be read, and for a datagram longer than the buffer (it is consumed).
    int ReceiveFrom(void* buffer, int length, sockaddr* from, socklen_t* fromLength, int flags = 0);
    bool GetSockName(sockaddr* address, socklen_t* length);
    virtual void Close();

    virtual void OnReceive(int errorCode);

    int m_hSocket = -1;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
