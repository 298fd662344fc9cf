/*
 * Fills a batch of datagram slots with one recvmmsg call, using storage sized once in the
 * constructor. Both receive calls go through ReceiveWith, which points each header at its own
 * slice of the shared payload and control buffers, makes the call, and then turns the filled
 * headers into slot records. A record points into the payload buffer instead of owning bytes, so
 * the next receive overwrites what it refers to.
 */
#include "platform/net/datagram_batch.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kControlSize = CMSG_SPACE(sizeof(in_pktinfo));

uint32_t ArrivalInterface(const msghdr& header) {
    for (const cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr;
         c = CMSG_NXTHDR(const_cast<msghdr*>(&header), const_cast<cmsghdr*>(c))) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO &&
            c->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
            // Copied out with memcpy because the control data need not be aligned for in_pktinfo.
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            return static_cast<uint32_t>(info.ipi_ifindex);
        }
    }
    return 0;
}

}  // namespace

CDatagramBatch::CDatagramBatch(size_t slotCount, size_t slotSize)
    : m_slotSize(slotSize),
      m_payload(slotCount * slotSize),
      m_control(slotCount * kControlSize),
      m_senders(slotCount),
      m_vectors(slotCount),
      m_headers(slotCount),
      m_received(slotCount) {}

void CDatagramBatch::PrepareHeaders() {
    for (size_t i = 0; i < m_headers.size(); ++i) {
        m_vectors[i] = {m_payload.data() + i * m_slotSize, m_slotSize};
        msghdr& header = m_headers[i].msg_hdr;
        // The kernel writes the name length, control length and flags back into the header, so all
        // of it is reset before each call. A control length left shortened by the last receive
        // could squeeze out the next packet info.
        header = {};
        header.msg_name = &m_senders[i];
        header.msg_namelen = sizeof(sockaddr_in);
        header.msg_iov = &m_vectors[i];
        header.msg_iovlen = 1;
        header.msg_control = m_control.data() + i * kControlSize;
        header.msg_controllen = kControlSize;
        m_headers[i].msg_len = 0;
    }
}

void CDatagramBatch::ReadSlot(size_t i) {
    const msghdr& header = m_headers[i].msg_hdr;
    Datagram_tag& slot = m_received[i];
    slot.data = m_payload.data() + i * m_slotSize;
    // A datagram longer than the slot is marked -1, which CDatagramQueue::Append skips; 0 stays a
    // valid, empty datagram.
    slot.length = (header.msg_flags & MSG_TRUNC) ? -1 : static_cast<int>(m_headers[i].msg_len);
    slot.from = {};
    if (header.msg_namelen >= sizeof(sockaddr_in)) {
        slot.from = m_senders[i];
    }
    slot.arrivalIfIndex = ArrivalInterface(header);
}

int CDatagramBatch::Receive(int socket) {
    return ReceiveWith(socket, MSG_DONTWAIT);
}

int CDatagramBatch::ReceiveWaiting(int socket) {
    return ReceiveWith(socket, MSG_WAITFORONE);
}

int CDatagramBatch::ReceiveWith(int socket, int flags) {
    if (m_headers.empty()) {
        return 0;
    }
    PrepareHeaders();
    const int count = ::recvmmsg(socket, m_headers.data(), static_cast<unsigned>(m_headers.size()),
                                 flags, nullptr);
    if (count < 0) {
        // An empty queue is not an error: it gives 0, while other failures give -1.
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
    for (int i = 0; i < count; ++i) {
        ReadSlot(static_cast<size_t>(i));
    }
    return count;
}
