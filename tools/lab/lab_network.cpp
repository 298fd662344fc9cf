#include "tools/lab/lab_network.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::atomic<int> g_labsMade{0};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Labs left behind by test processes that died are removed once per process.
void CollectStaleLabs() {
    static const bool collected = [] {
        RunProgram({VEMO_LAB_SCRIPT, "gc"}, nullptr, 20000);
        return true;
    }();
    (void)collected;
}

}  // namespace

std::string LabNetwork::UnavailableReason() {
    if (geteuid() != 0) {
        return "the lab makes network namespaces and needs root; run the tests as root (CI does)";
    }
    if (RunProgram({"ip", "-V"}, nullptr, 5000) != 0) {
        return "the lab needs the ip command (Debian package iproute2)";
    }
    if (access(VEMO_LAB_SCRIPT, X_OK) != 0) {
        return std::string("the lab script is missing: ") + VEMO_LAB_SCRIPT;
    }
    return {};
}

LabNetwork::LabNetwork(int links) : m_links(links) {
    // The simulator the tests were built with, whatever is on PATH.
    setenv("VEMO_DEVSIM", VEMO_DEVSIM_PATH, 1);
    CollectStaleLabs();
    m_prefix = "vt" + std::to_string(getpid()) + "-" + std::to_string(g_labsMade++) + "-";
    char work[] = "/tmp/vemo-lab-XXXXXX";
    if (mkdtemp(work) != nullptr) {
        m_workDir = work;
    }
    m_up = Run({"up", "--links", std::to_string(links), "--owner", std::to_string(getpid())}) == 0;
}

LabNetwork::~LabNetwork() {
    Run({"down"});
    if (!m_workDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_workDir, ignored);
    }
}

std::string LabNetwork::DeviceNamespace(int device) const {
    return m_prefix + "dev" + std::to_string(device);
}

std::vector<std::string> LabNetwork::LabCommand(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {VEMO_LAB_SCRIPT, "--prefix", m_prefix};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

int LabNetwork::Run(const std::vector<std::string>& arguments, std::string* output,
                    int timeoutMs) const {
    return RunProgram(LabCommand(arguments), output, timeoutMs);
}

bool LabNetwork::SetLink(int link, bool up) const {
    return Run({"link", std::to_string(link), up ? "up" : "down"}) == 0;
}

NamespaceScope::NamespaceScope(const std::string& name) {
    m_home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    m_entered = m_home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) {
        close(target);
    }
}

NamespaceScope::~NamespaceScope() {
    if (m_entered) {
        setns(m_home, CLONE_NEWNET);
    }
    if (m_home >= 0) {
        close(m_home);
    }
}

SimulatorRun::SimulatorRun(const LabNetwork& lab, int device,
                           const std::vector<std::string>& arguments) {
    const std::string base = lab.WorkDir() + "/sim" + std::to_string(device) + "-" +
                             std::to_string(reinterpret_cast<uintptr_t>(this));
    m_logPath = base + ".log";
    m_outputPath = base + ".out";
    std::vector<std::string> simArguments = {"sim", std::to_string(device), "--log", m_logPath};
    simArguments.insert(simArguments.end(), arguments.begin(), arguments.end());
    m_process = std::make_unique<ChildProcess>(lab.LabCommand(simArguments), m_outputPath);
}

SimulatorRun::~SimulatorRun() {
    Stop();
}

std::vector<std::string> SimulatorRun::Lines(std::string_view event) const {
    const std::string wanted = "\"event\":\"" + std::string(event) + "\"";
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(m_logPath));
    for (std::string line; std::getline(log, line);) {
        if (event.empty() || line.find(wanted) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool SimulatorRun::WaitForLines(std::string_view event, size_t count, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Lines(event).size() < count) {
        if (std::chrono::steady_clock::now() >= end || !m_process->Running()) {
            return Lines(event).size() >= count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool SimulatorRun::WaitReady(int timeoutMs) {
    return WaitForLines("ready", 1, timeoutMs);
}

std::string SimulatorRun::Output() const {
    return ReadFile(m_outputPath);
}

int SimulatorRun::Stop() {
    return m_process->Stop();
}
