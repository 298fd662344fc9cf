/*
 * Sets receive options on a plain descriptor; the address reuse call alone gives its caller no
 * sign of failure.
 */
#include "platform/net/receive_options.h"

#include <netinet/in.h>
#include <sys/socket.h>

int RequestReceiveBuffer(int socket, int bytes) {
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    int granted = 0;
    socklen_t length = sizeof granted;
    // Linux doubles the size it is given for its own bookkeeping, so a granted request for 65536
    // reads back as 131072.
    if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) {
        return -1;
    }
    return granted;
}

bool EnableArrivalInterface(int socket) {
    const int on = 1;
    return ::setsockopt(socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0;
}

void AllowAddressReuse(int socket) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}
