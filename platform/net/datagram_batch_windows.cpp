/*
 * Fills the same kind of slots as a batched receive would, by looping over WSARecvMsg. ReceiveWith
 * looks up the function, resets all headers, then receives into slot after slot until the batch is
 * full, nothing more waits or a call fails. Slots are filled from index 0 without gaps, so the
 * returned count tells which records are valid. The records point into the shared payload buffer
 * and hold until the next receive.
 */
#include "platform/net/datagram_batch.h"

#include "platform/net/datagram_receive_windows.h"

namespace {

constexpr size_t kControlSize = WSA_CMSG_SPACE(sizeof(IN_PKTINFO));
// These two values stay inside this code and are not passed to Winsock. With kDontWait no check
// precedes a receive, so not waiting depends on the socket being non-blocking.
constexpr int kDontWait = 0;
constexpr int kWaitForOne = 1;

bool DatagramWaiting(SOCKET socket) {
    u_long waiting = 0;
    // A failed query counts as nothing waiting, which ends the batch with what it already holds.
    return ioctlsocket(socket, FIONREAD, &waiting) == 0 && waiting > 0;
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
        m_vectors[i].buf = reinterpret_cast<char*>(m_payload.data() + i * m_slotSize);
        m_vectors[i].len = static_cast<ULONG>(m_slotSize);
        WSAMSG& header = m_headers[i];
        // WSARecvMsg writes the name length, control length and flags back, so a reused header has
        // to start again from the full buffer sizes.
        header = {};
        header.name = reinterpret_cast<sockaddr*>(&m_senders[i]);
        header.namelen = sizeof(sockaddr_in);
        header.lpBuffers = &m_vectors[i];
        header.dwBufferCount = 1;
        header.Control.buf = reinterpret_cast<char*>(m_control.data() + i * kControlSize);
        header.Control.len = kControlSize;
    }
}

// Leaves the slot's length alone: the byte count comes from the receive call, not from the header,
// so ReceiveWith sets it afterwards.
void CDatagramBatch::ReadSlot(size_t i) {
    const WSAMSG& header = m_headers[i];
    Datagram_tag& slot = m_received[i];
    slot.data = m_payload.data() + i * m_slotSize;
    slot.from = {};
    if (header.namelen >= static_cast<int>(sizeof(sockaddr_in))) {
        slot.from = m_senders[i];
    }
    slot.arrivalIfIndex = ArrivalInterfaceOf(header);
}

int CDatagramBatch::Receive(int socket) {
    return ReceiveWith(socket, kDontWait);
}

int CDatagramBatch::ReceiveWaiting(int socket) {
    return ReceiveWith(socket, kWaitForOne);
}

// Winsock has no recvmmsg: the slots are filled one WSARecvMsg at a time. On a blocking socket
// only the first call may wait; the next ones are made only while the system says more waits.
int CDatagramBatch::ReceiveWith(int socket, int flags) {
    if (m_headers.empty()) {
        return 0;
    }
    const SOCKET native = NativeSocket(socket);
    const LPFN_WSARECVMSG receiveMessage = FindWsaRecvMsg(native);
    if (receiveMessage == nullptr) {
        return -1;
    }
    PrepareHeaders();
    int filled = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        // Slot 0 skips the check so that a blocking socket can wait there; from slot 1 on, a
        // receive without data would hold back the datagrams already read.
        if (flags == kWaitForOne && i > 0 && !DatagramWaiting(native)) {
            break;
        }
        DWORD received = 0;
        const int result = receiveMessage(native, &m_headers[i], &received, nullptr, nullptr);
        // The error code has to be fetched before another Winsock call can replace it. It counts
        // only when the result is SOCKET_ERROR.
        const ReceiveOutcome outcome =
            ClassifyReceive(result, WSAGetLastError(), m_headers[i].dwFlags);
        if (outcome == ReceiveOutcome::NothingWaiting) {
            break;
        }
        if (outcome == ReceiveOutcome::Failed) {
            // Datagrams already read are handed over before the error is reported; -1 is returned
            // only when the first slot fails.
            return filled > 0 ? filled : -1;
        }
        ReadSlot(i);
        // A truncated datagram still takes a slot and counts. A whole one of 100 bytes, then one
        // too long, then an empty queue give 2, with lengths 100 and -1.
        m_received[i].length =
            outcome == ReceiveOutcome::Truncated ? -1 : static_cast<int>(received);
        ++filled;
    }
    return filled;
}
