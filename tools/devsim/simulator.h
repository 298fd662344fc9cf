#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/devsim/devsim_options.h"
#include "tools/devsim/discovery_endpoint.h"
#include "tools/devsim/event_log.h"
#include "tools/devsim/module_plant.h"
#include "tools/devsim/update_session.h"

struct DatagramOutcome;

// The simulator's process: one poll loop over the discovery socket, the sockets of the modules
// that are fetching firmware, and the stop signals; no threads.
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
    void LoopOnce();
    int64_t NextWakeMs() const;

    void ReadDiscovery(int64_t nowMs);
    // Queues the modules' replies (and any noise); how many datagrams that makes.
    size_t AnswerScan(const ReceivedDatagram& request, int64_t nowMs);
    void StartUpdates(const DatagramOutcome& outcome, const sockaddr_in& from, int64_t nowMs);

    void ReadSession(UpdateSession& session, int64_t nowMs);
    void OnSessionStep(UpdateSession& session, FetchStep step, int64_t nowMs);
    void LogFetchEnd(const UpdateSession& session, int64_t nowMs);
    void RemoveFinishedSessions();
    void StopSessions(int64_t nowMs);

    DevsimOptions m_options;
    ModulePlant m_plant;
    DiscoveryEndpoint m_endpoint;
    EventLog m_log;
    std::vector<std::unique_ptr<UpdateSession>> m_sessions;
    std::vector<std::string> m_interfaceNames;
    int m_signalFd = -1;
    int64_t m_startMs = 0;
    int64_t m_endMs = INT64_MAX;
    bool m_stopping = false;
    bool m_outboxBlocked = false;
    const char* m_stopReason = "time";
};
