// Starts vemo and two minimal Qt dialogs (one in English, one showing Chinese text, the fair
// anchor: vemo's texts are Chinese) in turn on the offscreen platform, times each from fork to its
// "main window shown" line, then lets it sit idle and reads its resident memory. The goal: vemo's
// start-up at most 1.25 x the Chinese dialog's, as the median of the per-round ratios; min and
// max of them are shown beside it.
//   bench_startup [rounds]     (15 by default, at least 3)
//
// vemo scans every interface it finds as soon as it is up, so the harness first moves itself into
// a network namespace of its own (as root, or through a user namespace): there is nothing there
// to scan, and the children inherit it.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMarkerLimitMs = 15000;
constexpr int kIdleMs = 700;

struct Sample {
    double startMs = 0;
    long rssKiB = 0;
};

bool WriteFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

bool EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) == 0) {
        return true;
    }
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return false;
    }
    return WriteFile("/proc/self/setgroups", "deny") &&
           WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Reads the child's log until the marker shows up; false at the limit or when the child ends.
bool WaitForMarker(int fd, Clock::time_point started) {
    std::string log;
    char buffer[4096];
    while (log.find("main window shown") == std::string::npos) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        const int left = kMarkerLimitMs - static_cast<int>(waited.count());
        if (left <= 0) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, left) <= 0) {
            return false;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        log.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool RunOnce(const char* program, const char* argument, const std::string& runtimeDir,
             Sample& sample) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    const Clock::time_point started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_LOGGING_RULES", "vemo.ui.debug=true", 1);
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        execl(program, program, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    const bool shown = pid > 0 && WaitForMarker(pipeFds[0], started);
    sample.startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (shown) {
        usleep(kIdleMs * 1000);
        sample.rssKiB = ResidentKiB(pid);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(pipeFds[0]);
    return shown;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

constexpr double kGoal = 1.25;

struct Series {
    const char* name;
    const char* program;
    const char* argument;  // null: none
    std::vector<double> startMs;
    std::vector<double> rssKiB;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 3, 100) : 15;
    if (!EnterPrivateNetwork()) {
        std::fprintf(stderr,
                     "bench_startup: needs root or user namespaces for a private network\n");
        return 2;
    }
    char runtimeTemplate[] = "/tmp/vemo-bench-startup-XXXXXX";
    const char* runtimeDir = mkdtemp(runtimeTemplate);
    if (runtimeDir == nullptr) {
        return 2;
    }
    std::vector<Series> series = {
        {"minimal Qt dialog", MINIMAL_DIALOG_EXECUTABLE, nullptr, {}, {}},
        {"minimal, Chinese", MINIMAL_DIALOG_EXECUTABLE, "--chinese", {}, {}},
        {"vemo", VEMO_EXECUTABLE, nullptr, {}, {}}};
    // One warm-up each, so that neither pays alone for a cold page cache.
    for (Series& s : series) {
        Sample ignored;
        RunOnce(s.program, s.argument, runtimeDir, ignored);
    }
    for (int run = 0; run < runs; ++run) {
        for (Series& s : series) {
            Sample sample;
            if (!RunOnce(s.program, s.argument, runtimeDir, sample)) {
                std::fprintf(stderr, "bench_startup: %s showed no window\n", s.name);
                return 1;
            }
            s.startMs.push_back(sample.startMs);
            s.rssKiB.push_back(static_cast<double>(sample.rssKiB));
        }
    }
    std::printf("%-20s %12s %12s %14s\n", "program", "median ms", "best ms", "idle RSS MiB");
    for (const Series& s : series) {
        std::printf("%-20s %12.1f %12.1f %14.1f\n", s.name, Median(s.startMs),
                    *std::min_element(s.startMs.begin(), s.startMs.end()),
                    Median(s.rssKiB) / 1024.0);
    }
    const auto ratios = [&](size_t anchor) {
        std::vector<double> perRound;
        for (int run = 0; run < runs; ++run) {
            perRound.push_back(series[2].startMs[run] / series[anchor].startMs[run]);
        }
        std::sort(perRound.begin(), perRound.end());
        return perRound;
    };
    const std::vector<double> chinese = ratios(1);
    const std::vector<double> plain = ratios(0);
    std::printf("vemo / minimal Chinese dialog, per round: median %.2f (min %.2f, max %.2f)\n",
                Median(chinese), chinese.front(), chinese.back());
    std::printf("vemo / minimal dialog, per round: median %.2f (min %.2f, max %.2f) (no goal)\n",
                Median(plain), plain.front(), plain.back());
    std::printf("goal: vemo at most %.2f x the Chinese dialog: %s\n", kGoal,
                Median(chinese) <= kGoal ? "met" : "MISSED");
    rmdir(runtimeDir);
    return 0;
}
