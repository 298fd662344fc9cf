#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>

#include "firmware/codec/service_datagram.h"

// The replies to one drained batch of requests, each to its own requester, given to the kernel
// with one sendmmsg. Fixed storage: nothing is allocated per datagram.
class CReplyBatch {
public:
    static constexpr size_t kSize = 32;

    // The buffer for the next reply; Queue it once it is written.
    ServiceReplyBuffer& Next() { return m_replies[m_count]; }
    void Queue(size_t replySize, const sockaddr_in& to);
    // Sends what is queued and empties the batch. Failures are ignored: a device that misses a
    // reply asks again.
    void Send(int socket);

private:
    std::array<ServiceReplyBuffer, kSize> m_replies;
    std::array<sockaddr_in, kSize> m_destinations;
    std::array<iovec, kSize> m_vectors;
    std::array<mmsghdr, kSize> m_headers;
    size_t m_count = 0;
};
