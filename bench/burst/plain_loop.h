#pragma once

#include <cstddef>

#include "bench/burst/replayer.h"

// The plain way to read replies, for comparison: one scan request, then one select and one
// recvfrom per datagram, each decoded and merged (a linear search over the records) before the
// next is read, with the system's default receive buffer. Answers how many distinct modules it
// caught of one burst. Runs in the calling thread's namespace on the device port.
size_t RunPlainLoop(const CReplayer& replayer, size_t modules);

// A datagram socket on the device port, in the discovery group of the first enumerated
// interface and sending there; -1 when there is none.
int OpenPlainSocket();
// One scan request to the discovery group.
void SendScan(int fd);
