#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <span>

// Sends many datagrams to one destination in few system calls (sendmmsg), in order. On a
// non-blocking socket it stops when the send queue is full. Answers how many were sent.
size_t SendDatagrams(int socket, std::span<const std::span<const uint8_t>> datagrams,
                     const sockaddr_in& to);
