#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lab/child_process.h"

// A lab of its own for one test, made through the lab script with a prefix no other test uses:
// a PC namespace and device namespaces 1..links joined by veth links (lanK in the PC namespace,
// 10.77.K.1/24; eth0 in device namespace K, 10.77.K.2/24). Removed when the object goes, and by
// `lab gc` should the test process die first.
class LabNetwork {
public:
    // Empty when labs can be made here; otherwise why not (tests skip with it).
    static std::string UnavailableReason();

    explicit LabNetwork(int links);
    ~LabNetwork();
    LabNetwork(const LabNetwork&) = delete;
    LabNetwork& operator=(const LabNetwork&) = delete;

    bool Up() const { return m_up; }
    int Links() const { return m_links; }
    std::string PcNamespace() const { return m_prefix + "pc"; }
    std::string DeviceNamespace(int device) const;
    // A scratch folder of this lab, removed with it.
    const std::string& WorkDir() const { return m_workDir; }

    // The lab script with this lab's prefix and the given command ("pc", "sim", "link", ...).
    std::vector<std::string> LabCommand(const std::vector<std::string>& arguments) const;
    // Runs a lab command to its end; its exit status, and its standard output in output.
    int Run(const std::vector<std::string>& arguments, std::string* output = nullptr,
            int timeoutMs = 20000) const;
    bool SetLink(int link, bool up) const;

private:
    int m_links;
    std::string m_prefix;
    std::string m_workDir;
    bool m_up = false;
};

// Moves the calling thread into one of the lab's network namespaces, and back when it goes.
// Sockets made meanwhile stay in that namespace for their whole life.
class NamespaceScope {
public:
    explicit NamespaceScope(const std::string& name);
    ~NamespaceScope();
    NamespaceScope(const NamespaceScope&) = delete;
    NamespaceScope& operator=(const NamespaceScope&) = delete;

    bool Entered() const { return m_entered; }

private:
    int m_home = -1;
    bool m_entered = false;
};

// vemo-devsim running in a device namespace of the lab, with its JSON log.
class SimulatorRun {
public:
    SimulatorRun(const LabNetwork& lab, int device, const std::vector<std::string>& arguments);
    ~SimulatorRun();

    // Waits for the "ready" line: bound and joined. False when it did not come or the run ended.
    bool WaitReady(int timeoutMs = 5000);
    // The log lines so far, all of them or those of one event ("scan", "set-network", ...).
    std::vector<std::string> Lines(std::string_view event = {}) const;
    // Waits until the log holds at least count lines of the event.
    bool WaitForLines(std::string_view event, size_t count, int timeoutMs);
    // What the simulator wrote to its standard output and error.
    std::string Output() const;
    int Stop();

private:
    std::string m_logPath;
    std::string m_outputPath;
    std::unique_ptr<ChildProcess> m_process;
};
