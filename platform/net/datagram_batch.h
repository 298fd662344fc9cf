#pragma once

#include "platform/net/socket_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One datagram as the batch received it. A datagram longer than its slot is a failed receive:
// it is consumed, and its length is -1.
struct Datagram_tag {
    uint8_t* data = nullptr;      // inside the batch's slot; writable
    int length = -1;              // bytes received, or -1 for a truncated datagram
    sockaddr_in from{};           // the sender
    uint32_t arrivalIfIndex = 0;  // the interface it arrived on, 0 when unknown (no IP_PKTINFO)
};

// A reusable set of receive slots for draining a datagram socket in few system calls
// (recvmmsg; one datagram at a time where the system has none). The arrival interface is filled
// when the socket has IP_PKTINFO enabled.
class CDatagramBatch {
public:
    CDatagramBatch(size_t slotCount, size_t slotSize);
    CDatagramBatch(const CDatagramBatch&) = delete;
    CDatagramBatch& operator=(const CDatagramBatch&) = delete;

    // Reads up to SlotCount() waiting datagrams without blocking. Answers how many slots were
    // filled: 0 when nothing was waiting, -1 on an error other than "nothing waiting".
    int Receive(int socket);
    // The same on a blocking socket for a thread of its own: waits for the first datagram, as long
    // as the socket's receive timeout allows (0 when it ran out), then takes what else is waiting.
    int ReceiveWaiting(int socket);

    size_t SlotCount() const { return m_headers.size(); }
    // Valid for i below the last answer of Receive, until the next Receive.
    const Datagram_tag& operator[](size_t i) const { return m_received[i]; }

private:
    int ReceiveWith(int socket, int flags);
    void PrepareHeaders();
    void ReadSlot(size_t i);

    size_t m_slotSize;
    std::vector<uint8_t> m_payload;
    std::vector<uint8_t> m_control;
    std::vector<sockaddr_in> m_senders;
#ifdef _WIN32
    std::vector<WSABUF> m_vectors;
    std::vector<WSAMSG> m_headers;
#else
    std::vector<iovec> m_vectors;
    std::vector<mmsghdr> m_headers;
#endif
    std::vector<Datagram_tag> m_received;
};
