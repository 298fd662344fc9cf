#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// What one flood left behind: how many datagrams were offered, how many the kernel dropped because
// the target could not keep up (at its socket, or in the input backlog before it), and how long
// the target took until its queue was empty.
struct FloodRate {
    uint64_t sent = 0;
    uint64_t dropped = 0;
    double sendSeconds = 0;         // the sender's own time
    double drainSeconds = 0;        // first send to the target's queue running empty
    int64_t residentGrowthKiB = 0;  // of this process, over the flood

    double HandledPerSecond() const { return (sent - dropped) / drainSeconds; }
    double OfferedPerSecond() const { return sent / sendSeconds; }
};

// Sends every datagram from sender threads of their own, each through its own socket, as fast as
// the kernel takes them, while this thread runs the event loop that serves the target socket; ends
// when the senders are done and the target's queue is empty, or after the time limit.
using SendDatagram = std::function<bool(const std::vector<uint8_t>&)>;
using MakeSender = std::function<SendDatagram()>;
FloodRate MeasureFlood(const std::vector<std::vector<uint8_t>>& datagrams, int senderCount,
                       const MakeSender& makeSender, int targetFd, double limitSeconds);

void PrintFloodRate(const char* target, const FloodRate& rate);
