#pragma once

#include "platform/net/socket_api.h"

#include <array>
#include <cstddef>

#include "firmware/codec/service_datagram.h"
#include "platform/net/datagram_send.h"

// The replies to one drained batch of requests, each to its own requester, given to the system
// in as few calls as it allows. Fixed storage: nothing is allocated per datagram.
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
    std::array<OutgoingDatagram, kSize> m_outgoing;
    size_t m_count = 0;
};
