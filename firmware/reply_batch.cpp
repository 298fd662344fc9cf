#include "firmware/reply_batch.h"

void CReplyBatch::Queue(size_t replySize, const sockaddr_in& to) {
    m_destinations[m_count] = to;
    m_vectors[m_count] = {m_replies[m_count].data(), replySize};
    mmsghdr& header = m_headers[m_count];
    header = {};
    header.msg_hdr.msg_name = &m_destinations[m_count];
    header.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    header.msg_hdr.msg_iov = &m_vectors[m_count];
    header.msg_hdr.msg_iovlen = 1;
    ++m_count;
}

void CReplyBatch::Send(int socket) {
    size_t sent = 0;
    while (sent < m_count) {
        const int count = ::sendmmsg(socket, m_headers.data() + sent,
                                     static_cast<unsigned>(m_count - sent), MSG_NOSIGNAL);
        // A reply the kernel refuses is dropped, and the rest still go out.
        sent += count > 0 ? static_cast<size_t>(count) : 1;
    }
    m_count = 0;
}
