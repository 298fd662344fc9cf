#pragma once

#include <cstdint>

// Sockets of one UDP port that share its datagrams between them, one per worker thread
// (SO_REUSEPORT on Linux). Windows hands a port's unicast datagrams to one socket only, so there
// a group holds one socket.
unsigned MaxSocketsPerPort();

// A port that no socket holds on the address at the moment (`port` itself, or any when `port` is
// 0); 0 when it is taken. A group made on it then holds no other program's socket.
uint16_t FreePort(uint32_t address, uint16_t port);

// A blocking socket of the port's group that tells each datagram's arrival interface and whose
// waiting receive gives up after receiveTimeoutMs; -1 when any step fails.
int OpenPortGroupSocket(uint32_t address, uint16_t port, int receiveTimeoutMs);

// Wakes a receive that waits on the socket in another thread.
void WakeWaitingReceive(int socket);
void CloseSocket(int socket);
