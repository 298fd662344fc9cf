/*
 * Sets the same options through Winsock, turning the int back into a SOCKET for each call.
 */
#include "platform/net/receive_options.h"

#include "platform/net/socket_api.h"

// Windows has no limit to force past: SO_RCVBUF is granted as asked.
int RequestReceiveBuffer(int socket, int bytes) {
    const SOCKET native = NativeSocket(socket);
    ::setsockopt(native, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
                 sizeof bytes);
    int granted = 0;
    int length = sizeof granted;
    // The result of setting the size is not looked at. The size in force is read back instead, so
    // a refused request shows as the earlier size and -1 means that the socket could not be read.
    if (::getsockopt(native, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length) !=
        0) {
        return -1;
    }
    return granted;
}

bool EnableArrivalInterface(int socket) {
    const DWORD on = 1;
    return ::setsockopt(NativeSocket(socket), IPPROTO_IP, IP_PKTINFO,
                        reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

void AllowAddressReuse(int socket) {
    const DWORD on = 1;
    ::setsockopt(NativeSocket(socket), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
                 sizeof on);
}
