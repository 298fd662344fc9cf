#include "bench/burst/bare_loop.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "bench/burst/burst_result.h"
#include "bench/burst/plain_loop.h"
#include "platform/net/burst_receiver.h"
#include "platform/net/datagram_batch.h"
#include "protocol/codec/reply_decoder.h"

namespace {

constexpr size_t kBatchSlots = 256;  // as the device sockets read
constexpr int kWaitMs = 100;
constexpr auto kMaxRun = std::chrono::seconds(8);

}  // namespace

BareLoopResult RunBareLoop(const CReplayer& replayer, size_t modules) {
    BareLoopResult result;
    const int fd = OpenPlainSocket();
    if (fd < 0 || CBurstReceiver::PrepareSocket(fd) < 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return result;
    }
    CDatagramBatch batch(kBatchSlots, CBurstReceiver::kMaxDatagramSize);
    const auto deadline = std::chrono::steady_clock::now() + kMaxRun;
    const double startUs = ThreadCpuUs();
    SendScan(fd);
    while (result.decoded < modules && std::chrono::steady_clock::now() < deadline) {
        const int received = batch.Receive(fd);
        if (received < 0) {
            break;
        }
        if (received == 0) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, kWaitMs) == 0 && replayer.RepliesSent() >= modules) {
                break;  // the burst is over and nothing more came: some were lost
            }
            continue;
        }
        for (int i = 0; i < received; ++i) {
            const Datagram_tag& datagram = batch[static_cast<size_t>(i)];
            if (datagram.length > 0 &&
                DecodeReply(datagram.data, static_cast<size_t>(datagram.length))) {
                ++result.decoded;
            }
        }
    }
    result.cpuUs = ThreadCpuUs() - startUs;
    ::close(fd);
    return result;
}
