#pragma once

// Options for sockets that must survive a burst of replies.

// Asks for a receive buffer of `bytes`: first past the system limit (SO_RCVBUFFORCE, which needs
// CAP_NET_ADMIN), else as much as the limit allows (SO_RCVBUF). Answers the size the kernel now
// reports, or -1 when the socket is not usable.
int RequestReceiveBuffer(int socket, int bytes);

// Makes every received datagram carry the interface it arrived on (IP_PKTINFO).
bool EnableArrivalInterface(int socket);

// Lets the socket bind a port another socket of the host holds too (SO_REUSEADDR).
void AllowAddressReuse(int socket);
