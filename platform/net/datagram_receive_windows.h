#pragma once

#include <cstdint>

#include "platform/net/socket_api.h"

#include <mswsock.h>

// What one WSARecvMsg on a non-blocking datagram socket gave.
enum class ReceiveOutcome {
    Datagram,        // a whole datagram
    Truncated,       // longer than the buffer: its rest is gone, so it is a failed receive
    NothingWaiting,  // the queue is empty, or a blocking wait ran out
    Failed,          // any other error
};

// From the call's result, WSAGetLastError() after it and the message's flags.
ReceiveOutcome ClassifyReceive(int result, int lastError, DWORD messageFlags);

// The interface index of the IP_PKTINFO control message, 0 when there is none. Reads only
// within the message's stated control length.
uint32_t ArrivalInterfaceOf(const WSAMSG& message);

// The system's WSARecvMsg for the socket's provider, or null when it has none.
LPFN_WSARECVMSG FindWsaRecvMsg(SOCKET socket);
