#pragma once

#include "platform/net/socket_api.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Sends many datagrams to one destination in few system calls (sendmmsg), in order. On a
// non-blocking socket it stops when the send queue is full. Answers how many were sent.
size_t SendDatagrams(int socket, std::span<const std::span<const uint8_t>> datagrams,
                     const sockaddr_in& to);

struct OutgoingDatagram {
    std::span<const uint8_t> bytes;
    sockaddr_in to{};
};

// Sends each datagram to its own destination, in order, in few system calls. A datagram the
// system refuses is dropped and the rest still go out. Allocates nothing.
void SendDatagramsEach(int socket, std::span<const OutgoingDatagram> datagrams);
