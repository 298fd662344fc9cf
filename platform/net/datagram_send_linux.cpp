/*
 * Sends lists of datagrams through sendmmsg in chunks, building an iovec and a header for each
 * datagram that point at the caller's bytes without copying them. Both functions move on by the
 * number the kernel accepted, so a partly sent chunk resumes at the first unsent datagram. They
 * differ on failure: SendDatagrams stops and returns its count, while SendDatagramsEach skips one
 * datagram and continues.
 */
#include "platform/net/datagram_send.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr size_t kSendChunk = 256;  // datagrams per system call

}  // namespace

size_t SendDatagrams(int socket, std::span<const std::span<const uint8_t>> datagrams,
                     const sockaddr_in& to) {
    // Short lists get short arrays; an empty list gives empty ones, and the loop below does not
    // run.
    std::vector<iovec> vectors(std::min(kSendChunk, datagrams.size()));
    std::vector<mmsghdr> headers(vectors.size());
    size_t sent = 0;
    while (sent < datagrams.size()) {
        // 600 datagrams go out as 256, 256 and 88 when each call accepts its whole chunk.
        const size_t chunk = std::min(vectors.size(), datagrams.size() - sent);
        for (size_t i = 0; i < chunk; ++i) {
            const auto datagram = datagrams[sent + i];
            // iovec has no const form; the cast is harmless because sending only reads the bytes.
            vectors[i] = {const_cast<uint8_t*>(datagram.data()), datagram.size()};
            headers[i] = {};
            headers[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
            headers[i].msg_hdr.msg_namelen = sizeof to;
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int count = ::sendmmsg(socket, headers.data(), static_cast<unsigned>(chunk), 0);
        if (count <= 0) {
            break;
        }
        sent += static_cast<size_t>(count);
    }
    return sent;
}

void SendDatagramsEach(int socket, std::span<const OutgoingDatagram> datagrams) {
    constexpr size_t kChunk = 32;  // on the stack: a reply batch allocates nothing
    std::array<iovec, kChunk> vectors;
    std::array<mmsghdr, kChunk> headers;
    size_t sent = 0;
    while (sent < datagrams.size()) {
        const size_t chunk = std::min(kChunk, datagrams.size() - sent);
        for (size_t i = 0; i < chunk; ++i) {
            const OutgoingDatagram& datagram = datagrams[sent + i];
            vectors[i] = {const_cast<uint8_t*>(datagram.bytes.data()), datagram.bytes.size()};
            headers[i] = {};
            headers[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&datagram.to);
            headers[i].msg_hdr.msg_namelen = sizeof datagram.to;
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        // sendmmsg returns an error only if the first message of the chunk fails, so -1 refers to
        // datagrams[sent] and stepping by one skips exactly that one. With five datagrams and the
        // third refused, the calls return 2, -1 and 2, and sent goes 2, 3, 5. Each pass advances
        // by at least one, so the loop ends.
        const int count =
            ::sendmmsg(socket, headers.data(), static_cast<unsigned>(chunk), MSG_NOSIGNAL);
        // A datagram the kernel refuses is dropped, and the rest still go out.
        sent += count > 0 ? static_cast<size_t>(count) : 1;
    }
}
