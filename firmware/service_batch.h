#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "firmware/codec/service_datagram.h"

// Fixed storage for one drain of the service socket: up to kSize requests taken with one
// recvmmsg and their replies given back with sendmmsg. Made once per service start, so nothing
// is allocated per datagram.
class CServiceBatch {
public:
    static constexpr int kSize = 32;

    CServiceBatch();

    // Takes the waiting requests without blocking; answers how many (0 when none). A datagram
    // longer than the buffer counts, with size -1.
    int Receive(int fd);
    const uint8_t* request(int i) const { return m_requests[i].data(); }
    int requestSize(int i) const { return m_requestSize[i]; }
    const sockaddr_in& sender(int i) const { return m_senders[i]; }

    ServiceReplyBuffer& reply(int i) { return m_replies[i]; }
    // Marks reply i (replySize bytes) to go back to the sender of request i.
    void QueueReply(int i, size_t replySize);
    void SendQueued(int fd);  // failures are ignored: a device that misses a reply asks again

private:
    std::array<std::array<uint8_t, kServiceDatagramMax>, kSize> m_requests;
    std::array<ServiceReplyBuffer, kSize> m_replies;
    std::array<sockaddr_in, kSize> m_senders;
    std::array<int, kSize> m_requestSize;
    std::array<iovec, kSize> m_requestVectors;
    std::array<mmsghdr, kSize> m_received;
    std::array<iovec, kSize> m_replyVectors;
    std::array<mmsghdr, kSize> m_queued;
    int m_queuedCount = 0;
};
