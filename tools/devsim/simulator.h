#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/devsim/devsim_options.h"
#include "tools/devsim/discovery_endpoint.h"
#include "tools/devsim/event_log.h"
#include "tools/devsim/module_plant.h"
#include "tools/devsim/update_session.h"

struct DatagramOutcome;

// The simulator's process: one epoll loop over the discovery socket, the sockets of the modules
// that are fetching firmware, and the stop signals; no threads. The fetches' deadlines wait in a
// heap, so thousands of modules fetching at once cost nothing per wake-up but their own work.
class Simulator {
public:
    explicit Simulator(DevsimOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Runs until the time is up or a stop signal came; the process's exit status.
    int Run();

private:
    bool Open(std::string& error);
    bool ChooseInterfaces(std::vector<LocalInterface>& chosen, std::string& error) const;
    void Watch(int fd, uint32_t events, uint64_t key, int operation);
    void LoopOnce();
    int64_t NextWakeMs() const;
    void OnTimeouts(int64_t nowMs);

    void ReadDiscovery(int64_t nowMs);
    // Queues the modules' replies (and any noise); how many datagrams that makes.
    size_t AnswerScan(const ReceivedDatagram& request, int64_t nowMs);
    void StartUpdates(const DatagramOutcome& outcome, const ReceivedDatagram& command,
                      int64_t nowMs);

    void ReadSession(uint64_t key, int64_t nowMs);
    void OnSessionStep(uint64_t key, FetchStep step, int64_t nowMs);
    void LogFetchEnd(const UpdateSession& session, int64_t nowMs);
    void StopSessions(int64_t nowMs);

    using Deadline = std::pair<int64_t, uint64_t>;  // when, and the session's key
    struct Session {
        std::unique_ptr<UpdateSession> fetch;
        int64_t queuedDeadline = INT64_MAX;  // the latest deadline put into m_deadlines
    };

    DevsimOptions m_options;
    ModulePlant m_plant;
    DiscoveryEndpoint m_endpoint;
    EventLog m_log;
    std::unordered_map<uint64_t, Session> m_sessions;
    // Entries whose session has ended or moved its deadline on are skipped when they come up.
    std::priority_queue<Deadline, std::vector<Deadline>, std::greater<>> m_deadlines;
    uint64_t m_nextSessionKey;
    std::vector<std::string> m_interfaceNames;
    int m_signalFd = -1;
    int m_epollFd = -1;
    int64_t m_startMs = 0;
    int64_t m_endMs = INT64_MAX;
    bool m_stopping = false;
    bool m_outboxBlocked = false;
    const char* m_stopReason = "time";
};
