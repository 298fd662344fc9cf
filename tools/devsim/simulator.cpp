#include "tools/devsim/simulator.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "firmware/codec/sha256.h"
#include "protocol/codec/commands.h"
#include "protocol/codec/device_info_text.h"
#include "tools/devsim/command_handler.h"
#include "tools/devsim/monotonic_clock.h"
#include "tools/devsim/scan_answers.h"

namespace {

// Bounds on the work of one wake-up, so no socket starves the others.
constexpr int kDatagramsPerWake = 4096;
constexpr int kRepliesPerSessionWake = 64;
constexpr int kEventsPerWait = 256;

// Keys of what epoll watches; sessions count up from kFirstSessionKey.
constexpr uint64_t kSignalKey = 0;
constexpr uint64_t kDiscoveryKey = 1;
constexpr uint64_t kFirstSessionKey = 2;

// One socket per module that fetches: a plant-wide update needs more than the usual 1024.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string EndpointText(const sockaddr_in& address) {
    return FormatIp(address.sin_addr.s_addr) + ":" + std::to_string(ntohs(address.sin_port));
}

std::string InterfaceName(unsigned index) {
    char name[IF_NAMESIZE] = {};
    return if_indextoname(index, name) != nullptr ? name : std::to_string(index);
}

Destination GroupOf(unsigned ifIndex) {
    Destination to;
    to.address.sin_family = AF_INET;
    to.address.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &to.address.sin_addr);
    to.ifIndex = ifIndex;
    return to;
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

}  // namespace

Simulator::Simulator(DevsimOptions options)
    : m_options(std::move(options)),
      m_plant(m_options.count, m_options.seed, m_options.identity),
      m_nextSessionKey(kFirstSessionKey) {}

Simulator::~Simulator() {
    m_sessions.clear();
    for (const int fd : {m_signalFd, m_epollFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void Simulator::Watch(int fd, uint32_t events, uint64_t key, int operation) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    epoll_ctl(m_epollFd, operation, fd, &event);
}

bool Simulator::ChooseInterfaces(std::vector<LocalInterface>& chosen, std::string& error) const {
    if (m_options.interfaces.empty()) {
        chosen = MulticastInterfaces();
        if (chosen.empty()) {
            error = "no multicast-capable interface is up";
        }
        return !chosen.empty();
    }
    for (const std::string& name : m_options.interfaces) {
        LocalInterface interface;
        if (!FindInterface(name, interface)) {
            error = "no interface named " + name;
            return false;
        }
        chosen.push_back(interface);
    }
    return true;
}

bool Simulator::Open(std::string& error) {
    m_startMs = MonotonicMs();
    if (m_options.seconds) {
        m_endMs = m_startMs + static_cast<int64_t>(*m_options.seconds * 1000);
    }
    if (!m_log.Open(m_options.logPath, m_startMs)) {
        error = "cannot open the log " + m_options.logPath;
        return false;
    }
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    m_signalFd = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (m_signalFd < 0 || m_epollFd < 0) {
        error = "cannot make the event loop";
        return false;
    }
    RaiseDescriptorLimit();

    std::vector<LocalInterface> interfaces;
    if (!ChooseInterfaces(interfaces, error)) {
        return false;
    }
    std::vector<std::string> skipped;
    if (!m_endpoint.Open(interfaces, error, skipped)) {
        return false;
    }
    for (const std::string& failure : skipped) {
        std::fprintf(stderr, "vemo-devsim: could not join on %s\n", failure.c_str());
    }
    for (const LocalInterface& interface : interfaces) {
        m_interfaceNames.push_back(interface.name);
    }
    Watch(m_signalFd, EPOLLIN, kSignalKey, EPOLL_CTL_ADD);
    Watch(m_endpoint.Fd(), EPOLLIN, kDiscoveryKey, EPOLL_CTL_ADD);
    return true;
}

int Simulator::Run() {
    std::string error;
    if (!Open(error)) {
        std::fprintf(stderr, "vemo-devsim: %s\n", error.c_str());
        return 1;
    }
    JsonLine ready("ready");
    ready.Number("modules", m_options.count)
        .Number("port", DEVICE_PORT)
        .Text("interfaces", Join(m_interfaceNames))
        .Text("answer", m_options.answer == AnswerTarget::kGroup ? "group" : "sender");
    m_log.Write(ready, MonotonicMs());

    while (!m_stopping) {
        LoopOnce();
    }
    const int64_t nowMs = MonotonicMs();
    StopSessions(nowMs);
    JsonLine exit("exit");
    m_log.Write(exit.Text("reason", m_stopReason), nowMs);
    return 0;
}

int64_t Simulator::NextWakeMs() const {
    // While the send buffer is full, EPOLLOUT says when to go on with the replies that are due.
    int64_t wake = m_outboxBlocked ? m_endMs : std::min(m_endMs, m_endpoint.NextDueMs());
    if (!m_deadlines.empty()) {
        wake = std::min(wake, m_deadlines.top().first);
    }
    return wake;
}

void Simulator::LoopOnce() {
    epoll_event events[kEventsPerWait];
    const int64_t wait = std::clamp<int64_t>(NextWakeMs() - MonotonicMs(), 0, 60000);
    const int ready = epoll_wait(m_epollFd, events, kEventsPerWait, static_cast<int>(wait));
    const int64_t nowMs = MonotonicMs();
    for (int i = 0; i < ready; ++i) {
        const uint64_t key = events[i].data.u64;
        if (key == kSignalKey) {
            m_stopping = true;
            m_stopReason = "signal";
            return;
        }
        if (key == kDiscoveryKey) {
            if (events[i].events & EPOLLIN) {
                ReadDiscovery(nowMs);
            }
        } else {
            ReadSession(key, nowMs);
        }
    }
    if (nowMs >= m_endMs) {
        m_stopping = true;
        return;
    }
    OnTimeouts(nowMs);
    const bool wasBlocked = m_outboxBlocked;
    m_outboxBlocked = m_endpoint.Flush(nowMs);
    if (m_outboxBlocked != wasBlocked) {
        const uint32_t events = m_outboxBlocked ? EPOLLIN | EPOLLOUT : EPOLLIN;
        Watch(m_endpoint.Fd(), events, kDiscoveryKey, EPOLL_CTL_MOD);
    }
}

void Simulator::OnTimeouts(int64_t nowMs) {
    while (!m_deadlines.empty() && m_deadlines.top().first <= nowMs) {
        const auto [deadline, key] = m_deadlines.top();
        m_deadlines.pop();
        const auto found = m_sessions.find(key);
        if (found == m_sessions.end() || found->second.fetch->Fetch().Deadline() != deadline) {
            continue;  // ended, or its deadline moved on
        }
        found->second.queuedDeadline = INT64_MAX;
        OnSessionStep(key, found->second.fetch->OnTime(nowMs), nowMs);
    }
}

void Simulator::ReadDiscovery(int64_t nowMs) {
    ReceivedDatagram datagram;
    for (int i = 0; i < kDatagramsPerWake && m_endpoint.Receive(datagram); ++i) {
        const std::string from = EndpointText(datagram.from);
        DatagramOutcome outcome =
            HandleDatagram(m_plant, datagram.bytes, datagram.size, from, m_options.faults);
        outcome.log.Text("interface", InterfaceName(datagram.ifIndex));
        if (outcome.answerScan) {
            outcome.log.Number("replies", static_cast<int64_t>(AnswerScan(datagram, nowMs)));
        }
        m_log.Write(outcome.log, nowMs, datagram.receivedUs);
        if (!outcome.updates.empty()) {
            StartUpdates(outcome, datagram, nowMs);
        }
    }
}

size_t Simulator::AnswerScan(const ReceivedDatagram& request, int64_t nowMs) {
    Destination sender;
    sender.address = request.from;
    const Destination to =
        m_options.answer == AnswerTarget::kGroup ? GroupOf(request.ifIndex) : sender;
    const auto& modules = m_plant.Modules();
    size_t queued = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
        if (m_plant.Silent(i, nowMs)) {
            continue;  // restarting after an update
        }
        const int64_t due = nowMs + static_cast<int64_t>(m_options.spreadMs * i / modules.size());
        for (Datagram& reply : ScanAnswers(modules[i], m_options.faults, SystemRandom)) {
            m_endpoint.Queue(due, std::move(reply), to);
            ++queued;
        }
    }
    // Noise goes to the scanner whichever way the replies go.
    for (Datagram& junk : NoiseDatagrams(m_options.faults.noise, SystemRandom)) {
        m_endpoint.Queue(nowMs, std::move(junk), sender);
        ++queued;
    }
    return queued;
}

void Simulator::StartUpdates(const DatagramOutcome& outcome, const ReceivedDatagram& command,
                             int64_t nowMs) {
    sockaddr_in service = command.from;
    service.sin_port = htons(outcome.servicePort);
    for (const size_t module : outcome.updates) {
        auto session = std::make_unique<UpdateSession>(module, service, m_options.fetch);
        JsonLine start("update-start");
        start.Text("mac", FormatMac(m_plant.Modules()[module].mac))
            .Text("service", EndpointText(service));
        m_log.Write(start, nowMs, command.receivedUs);
        if (!session->Open()) {
            JsonLine failed("update-failed");
            m_log.Write(failed.Text("mac", FormatMac(m_plant.Modules()[module].mac))
                            .Number("offset", 0)
                            .Text("reason", "socket"),
                        nowMs);
            m_plant.EndUpdate(module, false);
            continue;
        }
        const uint64_t key = m_nextSessionKey++;
        Watch(session->Fd(), EPOLLIN, key, EPOLL_CTL_ADD);
        const FetchStep step = session->Start(nowMs);
        m_sessions.emplace(key, Session{std::move(session)});
        OnSessionStep(key, step, nowMs);
    }
}

void Simulator::ReadSession(uint64_t key, int64_t nowMs) {
    for (int i = 0; i < kRepliesPerSessionWake; ++i) {
        const auto found = m_sessions.find(key);
        FetchStep step;
        if (found == m_sessions.end() || !found->second.fetch->ReceiveOne(nowMs, step)) {
            return;
        }
        OnSessionStep(key, step, nowMs);
    }
}

// Logs what the step did, queues the session's new deadline, and ends a finished session.
void Simulator::OnSessionStep(uint64_t key, FetchStep step, int64_t nowMs) {
    Session& entry = m_sessions.at(key);
    UpdateSession& session = *entry.fetch;
    const std::string mac = FormatMac(m_plant.Modules()[session.Module()].mac);
    if (step.event == FetchStep::kPaused || step.event == FetchStep::kResumed) {
        JsonLine line(step.event == FetchStep::kPaused ? "update-pause" : "update-resume");
        m_log.Write(line.Text("mac", mac).Number("offset", session.Fetch().Offset()), nowMs);
    }
    if (session.Finished()) {
        LogFetchEnd(session, nowMs);
        const ModuleRestart restart{m_options.restartMs, m_options.faults.bootOld,
                                    m_options.faults.noReturn};
        m_plant.EndUpdate(session.Module(), session.Fetch().State() == FetchState::kDone, nowMs,
                          restart);
        m_sessions.erase(key);  // closing the socket takes it out of epoll
        return;
    }
    const int64_t deadline = session.Fetch().Deadline();
    if (deadline != entry.queuedDeadline) {
        entry.queuedDeadline = deadline;
        m_deadlines.emplace(deadline, key);
    }
}

void Simulator::LogFetchEnd(const UpdateSession& session, int64_t nowMs) {
    const FirmwareFetch& fetch = session.Fetch();
    const std::string mac = FormatMac(m_plant.Modules()[session.Module()].mac);
    if (fetch.State() == FetchState::kDone) {
        JsonLine done("update-done");
        m_log.Write(done.Text("mac", mac)
                        .Number("bytes", static_cast<int64_t>(fetch.Firmware().size()))
                        .Text("sha256", Sha256Hex(fetch.Firmware()))
                        .Text("headerSha256", Sha256Hex(fetch.Header()))
                        .Number("retries", fetch.Retries())
                        .Number("ignored", fetch.IgnoredReplies())
                        .Number("askedEndUs", session.AskedUs()),
                    nowMs, session.ReceivedUs());
    } else {
        JsonLine failed("update-failed");
        m_log.Write(failed.Text("mac", mac)
                        .Number("offset", fetch.Offset())
                        .Text("reason", fetch.FailureReason()),
                    nowMs);
    }
}

void Simulator::StopSessions(int64_t nowMs) {
    for (const auto& [key, entry] : m_sessions) {
        const UpdateSession& session = *entry.fetch;
        JsonLine failed("update-failed");
        m_log.Write(failed.Text("mac", FormatMac(m_plant.Modules()[session.Module()].mac))
                        .Number("offset", session.Fetch().Offset())
                        .Text("reason", "stopped"),
                    nowMs);
        m_plant.EndUpdate(session.Module(), false);
    }
    m_sessions.clear();
}
