#include "firmware/reply_batch.h"

void CReplyBatch::Queue(size_t replySize, const sockaddr_in& to) {
    m_outgoing[m_count] = {{m_replies[m_count].data(), replySize}, to};
    ++m_count;
}

void CReplyBatch::Send(int socket) {
    SendDatagramsEach(socket, {m_outgoing.data(), m_count});
    m_count = 0;
}
