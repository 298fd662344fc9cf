#include "platform/net/datagram_send.h"

namespace {

bool SendOne(int socket, std::span<const uint8_t> datagram, const sockaddr_in& to) {
    const int sent = ::sendto(NativeSocket(socket), reinterpret_cast<const char*>(datagram.data()),
                              static_cast<int>(datagram.size()), 0,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent != SOCKET_ERROR;
}

}  // namespace

// Winsock has no sendmmsg: one sendto each.
size_t SendDatagrams(int socket, std::span<const std::span<const uint8_t>> datagrams,
                     const sockaddr_in& to) {
    size_t sent = 0;
    while (sent < datagrams.size() && SendOne(socket, datagrams[sent], to)) {
        ++sent;
    }
    return sent;
}

void SendDatagramsEach(int socket, std::span<const OutgoingDatagram> datagrams) {
    // A datagram the system refuses is dropped, and the rest still go out.
    for (const OutgoingDatagram& datagram : datagrams) {
        SendOne(socket, datagram.bytes, datagram.to);
    }
}
