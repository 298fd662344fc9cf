#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// The plant side of the burst benchmark: in a device namespace, listens on the discovery group
// and answers every scan request with one prepared reply per module, sent with sendmmsg as fast
// as the link takes them, at once or spread evenly over a time.
class CReplayer {
public:
    struct Options {
        std::string deviceNamespace;
        std::string interface = "eth0";
        size_t modules = 500;
        int spreadMs = 0;      // 0: all at once
        bool toGroup = false;  // answer to 224.0.0.252:55356 instead of the sender
        int runMs = 30000;     // it stops by itself after this long
    };

    explicit CReplayer(Options options);
    ~CReplayer();  // stops and joins
    CReplayer(const CReplayer&) = delete;
    CReplayer& operator=(const CReplayer&) = delete;

    bool WaitReady(int timeoutMs = 3000) const;
    size_t RequestsAnswered() const { return m_requests.load(); }
    size_t RepliesSent() const { return m_sent.load(); }
    // steady_clock nanoseconds of the end of the burst that was under way at `whenNs` (the last
    // burst that began by then); 0 when none had begun.
    int64_t BurstEndBefore(int64_t whenNs) const;

private:
    void Run();
    bool OpenSocket(int& fd, uint32_t& ifIndex) const;
    void Answer(int fd, const sockaddr_in& to);

    Options m_options;
    std::vector<std::vector<uint8_t>> m_replies;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::atomic<size_t> m_requests{0};
    std::atomic<size_t> m_sent{0};
    // Begin and end of each burst; written by the plant's thread, read after it is quiet.
    static constexpr size_t kMaxBursts = 64;
    std::atomic<int64_t> m_burstBeginNs[kMaxBursts]{};
    std::atomic<int64_t> m_burstEndNs[kMaxBursts]{};
    std::thread m_thread;
};

int64_t SteadyNowNs();
