#include "firmware/service_batch.h"

CServiceBatch::CServiceBatch() {
    for (int i = 0; i < kSize; ++i) {
        m_requestVectors[i] = {m_requests[i].data(), m_requests[i].size()};
    }
}

int CServiceBatch::Receive(int fd) {
    m_queuedCount = 0;
    for (int i = 0; i < kSize; ++i) {
        m_received[i] = {};
        m_received[i].msg_hdr.msg_name = &m_senders[i];
        m_received[i].msg_hdr.msg_namelen = sizeof m_senders[i];
        m_received[i].msg_hdr.msg_iov = &m_requestVectors[i];
        m_received[i].msg_hdr.msg_iovlen = 1;
    }
    const int count = recvmmsg(fd, m_received.data(), kSize, MSG_DONTWAIT, nullptr);
    for (int i = 0; i < count; ++i) {
        const bool truncated = m_received[i].msg_hdr.msg_flags & MSG_TRUNC;
        m_requestSize[i] = truncated ? -1 : static_cast<int>(m_received[i].msg_len);
    }
    return count > 0 ? count : 0;
}

void CServiceBatch::QueueReply(int i, size_t replySize) {
    const int q = m_queuedCount++;
    m_replyVectors[q] = {m_replies[i].data(), replySize};
    m_queued[q] = {};
    m_queued[q].msg_hdr.msg_name = &m_senders[i];
    m_queued[q].msg_hdr.msg_namelen = m_received[i].msg_hdr.msg_namelen;
    m_queued[q].msg_hdr.msg_iov = &m_replyVectors[q];
    m_queued[q].msg_hdr.msg_iovlen = 1;
}

void CServiceBatch::SendQueued(int fd) {
    int sent = 0;
    while (sent < m_queuedCount) {
        const int count = sendmmsg(fd, m_queued.data() + sent, m_queuedCount - sent, 0);
        if (count <= 0) {
            ++sent;  // the datagram at the head failed: drop it and go on with the rest
            continue;
        }
        sent += count;
    }
    m_queuedCount = 0;
}
