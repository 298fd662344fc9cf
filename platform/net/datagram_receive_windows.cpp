/*
 * Interprets what one WSARecvMsg call leaves behind and finds the function itself. The batch
 * receive calls FindWsaRecvMsg first, passes each call's result to ClassifyReceive, and reads the
 * arrival interface from the header of a received message. Nothing is kept between calls.
 */
#include "platform/net/datagram_receive_windows.h"

#include <cstring>

ReceiveOutcome ClassifyReceive(int result, int lastError, DWORD messageFlags) {
    // Truncation can show up in two ways, as success with MSG_TRUNC set or as the error
    // WSAEMSGSIZE; both give Truncated.
    if (result != SOCKET_ERROR) {
        return (messageFlags & MSG_TRUNC) ? ReceiveOutcome::Truncated : ReceiveOutcome::Datagram;
    }
    switch (lastError) {
        case WSAEMSGSIZE:
            return ReceiveOutcome::Truncated;
        case WSAEWOULDBLOCK:
        case WSAETIMEDOUT:  // a blocking socket's receive timeout ran out
            return ReceiveOutcome::NothingWaiting;
        default:
            return ReceiveOutcome::Failed;
    }
}

uint32_t ArrivalInterfaceOf(const WSAMSG& message) {
    const auto* control = static_cast<const uint8_t*>(static_cast<void*>(message.Control.buf));
    const size_t length = message.Control.len;
    size_t offset = 0;
    // Each header's own length is checked against what is left before anything past it is read.
    while (control != nullptr && offset + sizeof(WSACMSGHDR) <= length) {
        WSACMSGHDR header{};
        std::memcpy(&header, control + offset, sizeof header);
        // The loop condition keeps offset below length, so the subtraction cannot wrap. Refusing a
        // length shorter than the header also guarantees that offset moves forward, without which
        // a zero length would loop forever.
        if (header.cmsg_len < sizeof header || header.cmsg_len > length - offset) {
            return 0;
        }
        constexpr size_t dataOffset = WSA_CMSGDATA_ALIGN(sizeof(WSACMSGHDR));
        if (header.cmsg_level == IPPROTO_IP && header.cmsg_type == IP_PKTINFO &&
            header.cmsg_len >= dataOffset + sizeof(IN_PKTINFO)) {
            IN_PKTINFO info{};
            std::memcpy(&info, control + offset + dataOffset, sizeof info);
            return static_cast<uint32_t>(info.ipi_ifindex);
        }
        // The next header starts at an aligned offset: with 8-byte alignment a length of 20
        // advances by 24. This may step past the end, which the loop condition then catches.
        offset += WSA_CMSGHDR_ALIGN(header.cmsg_len);
    }
    return 0;
}

LPFN_WSARECVMSG FindWsaRecvMsg(SOCKET socket) {
    // WSARecvMsg is a Winsock extension, so its address is requested by GUID at run time.
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD returned = 0;
    if (WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function,
                 sizeof function, &returned, nullptr, nullptr) != 0) {
        return nullptr;
    }
    return function;
}
