#include "bench/campaign/lab_campaign.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/testkit/image_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(int64_t fromUs, int64_t toUs) {
    return static_cast<double>(toUs - fromUs) / 1e6;
}

// Starts argv with standard output (and error) into outPath; -1 when it cannot.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outPath,
            const std::string& stateHome = {}) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    if (!stateHome.empty()) {
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);  // the history goes into the work folder
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& outPath) {
    const pid_t pid = Spawn(argv, outPath);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lines a simulator appended to its log since the last read.
class LogTail {
public:
    explicit LogTail(std::string path) : m_path(std::move(path)) {}
    ~LogTail() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    LogTail(LogTail&& other) noexcept
        : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_pending(std::move(other.m_pending)) {
        other.m_fd = -1;
    }
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    template <typename OnLine>
    void Read(OnLine onLine) {
        if (m_fd < 0 && (m_fd = open(m_path.c_str(), O_RDONLY)) < 0) {
            return;
        }
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(m_fd, buffer, sizeof buffer)) > 0) {
            m_pending.append(buffer, static_cast<size_t>(got));
        }
        size_t begin = 0;
        for (size_t end; (end = m_pending.find('\n', begin)) != std::string::npos;
             begin = end + 1) {
            onLine(std::string_view(m_pending).substr(begin, end - begin));
        }
        m_pending.erase(0, begin);
    }

private:
    std::string m_path;
    int m_fd = -1;
    std::string m_pending;
};

bool IsEvent(std::string_view line, std::string_view event) {
    return line.find("\"event\":\"" + std::string(event) + "\"") != std::string_view::npos;
}

int CountOf(const std::string& path, std::string_view text) {
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// CLOCK_MONOTONIC in microseconds: the clock of the simulators' "monoUs" stamps.
int64_t MonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A number field of a log line; 0 when the line has none.
int64_t FieldOf(std::string_view line, std::string_view key) {
    std::string quoted = "\"";
    quoted += key;
    quoted += "\":";
    const size_t at = line.find(quoted);
    return at == std::string_view::npos ? 0 : std::atoll(line.data() + at + quoted.size());
}

// What the simulators' logs say of the fetches, every stamp taken at the module's own send or
// receive call on the clock all processes share. A module fetches from the receive of its update
// command to the send of its request past the end (the service counts it whole on that request,
// so this span lies inside the one the service holds a slot for), or to its failure.
struct FetchSpans {
    int64_t firstAskedUs = 0;   // the first scan request received: its answers go out at once
    int64_t firstToldUs = 0;    // the first update command received
    int64_t lastFetchedUs = 0;  // the last end reply received
    int fetched = 0;
    int failed = 0;
    int mostFetching = 0;
};

FetchSpans SpansOf(const std::vector<std::string>& logs) {
    FetchSpans spans;
    std::vector<std::pair<int64_t, int>> steps;
    for (const std::string& path : logs) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const int64_t at = FieldOf(line, "monoUs");
            if (IsEvent(line, "scan")) {
                spans.firstAskedUs =
                    spans.firstAskedUs == 0 ? at : std::min(spans.firstAskedUs, at);
            } else if (IsEvent(line, "update-start")) {
                steps.emplace_back(at, +1);
                spans.firstToldUs = spans.firstToldUs == 0 ? at : std::min(spans.firstToldUs, at);
            } else if (IsEvent(line, "update-done")) {
                steps.emplace_back(FieldOf(line, "askedEndUs"), -1);
                spans.lastFetchedUs = std::max(spans.lastFetchedUs, at);
                ++spans.fetched;
            } else if (IsEvent(line, "update-failed")) {
                steps.emplace_back(at, -1);
                ++spans.failed;
            }
        }
    }
    std::sort(steps.begin(), steps.end());  // an end before a start at the same moment
    int fetching = 0;
    for (const auto& [us, step] : steps) {
        fetching += step;
        spans.mostFetching = std::max(spans.mostFetching, fetching);
    }
    return spans;
}

}  // namespace

CLabCampaign::CLabCampaign(std::string prefix, int links, int modulesPerLink)
    : m_prefix(std::move(prefix)), m_links(links), m_modulesPerLink(modulesPerLink) {}

CLabCampaign::~CLabCampaign() {
    StopSimulators();
    if (m_up) {
        RunToEnd({Lab(), "--prefix", m_prefix, "down"}, "/dev/null");
    }
    if (!m_work.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_work, ignored);
    }
}

std::string CLabCampaign::Lab() const {
    return VEMO_SOURCE_DIR "/tools/lab/lab";
}

bool CLabCampaign::Up(const std::vector<uint8_t>& imageFile) {
    char work[] = "/tmp/vemo-campaign-XXXXXX";
    if (!mkdtemp(work)) {
        m_problem = "no work folder";
        return false;
    }
    m_work = work;
    m_image = m_work + "/firmware.bin";
    if (!testkit::WriteBytesToFile(m_image, imageFile)) {
        m_problem = "cannot write the image";
        return false;
    }
    const int status = RunToEnd({Lab(), "--prefix", m_prefix, "up", "--links",
                                 std::to_string(m_links), "--owner", std::to_string(getpid())},
                                m_work + "/lab.out");
    m_up = status == 0;
    if (!m_up) {
        m_problem = "the lab did not come up (root needed): see " + m_work + "/lab.out";
    }
    return m_up;
}

bool CLabCampaign::StartSimulators(int seed) {
    std::vector<LogTail> logs;
    for (int link = 1; link <= m_links; ++link) {
        const std::string log = m_work + "/sim" + std::to_string(link) + ".log";
        std::filesystem::remove(log);
        // Each link its own seed, so that no MAC is on two links.
        const pid_t pid = Spawn(
            {Lab(), "--prefix", m_prefix, "dev", std::to_string(link), VEMO_DEVSIM_PATH, "--count",
             std::to_string(m_modulesPerLink), "--seed", std::to_string(seed * 100 + link),
             "--model", "VM100", "--address", "10.77." + std::to_string(link) + ".2", "--log", log},
            m_work + "/sim" + std::to_string(link) + ".out");
        if (pid < 0) {
            return false;
        }
        m_simulators.push_back(pid);
        logs.emplace_back(log);
    }
    int ready = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (ready < m_links && Clock::now() < deadline) {
        for (LogTail& tail : logs) {
            tail.Read([&](std::string_view line) { ready += IsEvent(line, "ready") ? 1 : 0; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready == m_links;
}

void CLabCampaign::StopSimulators() {
    for (const pid_t pid : m_simulators) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    m_simulators.clear();
}

CampaignRun CLabCampaign::Run(int seed, int maxParallel) {
    CampaignRun run;
    if (!StartSimulators(seed)) {
        m_problem = "the simulators did not get ready";
        StopSimulators();
        return run;
    }
    std::vector<std::string> logs;
    for (int link = 1; link <= m_links; ++link) {
        logs.push_back(m_work + "/sim" + std::to_string(link) + ".log");
    }
    const std::string output = m_work + "/update.out";
    const int64_t startUs = MonotonicUs();
    const pid_t cli = Spawn({Lab(), "--prefix", m_prefix, "pc", VEMO_CLI_PATH, "update", "--image",
                             m_image, "--all", "--max-parallel", std::to_string(maxParallel),
                             "--json", "--seconds", "2", "--timeout", "300"},
                            output, m_work + "/state");
    int status = 0;
    const int64_t giveUpUs = startUs + 400 * int64_t{1000000};
    while (waitpid(cli, &status, WNOHANG) == 0) {
        if (MonotonicUs() > giveUpUs) {
            kill(cli, SIGTERM);
            waitpid(cli, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int64_t endedUs = MonotonicUs();
    StopSimulators();
    const FetchSpans spans = SpansOf(logs);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.scanSeconds = SecondsBetween(startUs, spans.firstToldUs);
    run.answeredToToldSeconds = SecondsBetween(spans.firstAskedUs, spans.firstToldUs);
    run.fetchedSeconds = SecondsBetween(spans.firstToldUs, spans.lastFetchedUs);
    run.endedSeconds = SecondsBetween(spans.firstToldUs, endedUs);
    run.updated = CountOf(output, "\"result\": \"updated\"");
    run.fetched = spans.fetched;
    run.failed = spans.failed;
    run.mostFetching = spans.mostFetching;
    return run;
}
