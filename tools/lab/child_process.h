#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program run by the tests: waited for with a bound, or kept running in the background and
// stopped with SIGTERM (then SIGKILL) when the object goes.
class ChildProcess {
public:
    // Starts argv[0] (looked up on PATH) with the arguments. Its standard output goes to
    // outputPath when one is given, and its standard error there too unless errorsApart; what is
    // not redirected goes to the test's own.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath = {},
                          bool errorsApart = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running();
    // The exit status (128 + signal for a killed process), -1 when it did not end in time.
    int Wait(int timeoutMs);
    // SIGTERM, then SIGKILL after graceMs; the exit status.
    int Stop(int graceMs = 3000);

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Runs a program to its end within timeoutMs (killed after that) and gives its exit status;
// output receives what it wrote to standard output (its errors go to the test's log).
int RunProgram(const std::vector<std::string>& argv, std::string* output, int timeoutMs);
