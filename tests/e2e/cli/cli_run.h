#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/discovery/lab_test.h"
#include "tools/lab/child_process.h"

// What one run of vemo-cli gave a script: its exit status and its two streams apart.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// vemo-cli in the PC namespace of the test's lab, with standard output and standard error each
// in a file of their own (standard output may be sent elsewhere, as to /dev/full).
class CliInTheLab : public LabTest {
protected:
    CliRun RunCli(const std::vector<std::string>& arguments, const std::string& stdoutPath = {},
                  int timeoutMs = 30000);
    // Started in the background; Finish waits for it and reads what it wrote.
    void StartCli(const std::vector<std::string>& arguments);
    CliRun FinishCli(int timeoutMs = 30000);
    bool CliRunning() { return m_cli && m_cli->Running(); }
    // SIGTERM to the running vemo-cli (the shell has made way for it).
    bool StopCli();
    std::string CliOutputSoFar() const;

private:
    std::vector<std::string> Command(const std::vector<std::string>& arguments,
                                     const std::string& stdoutPath);

    std::unique_ptr<ChildProcess> m_cli;
    std::string m_outPath;
    std::string m_errPath;
    // The background run's, which later runs in the foreground leave alone.
    std::string m_startedOutPath;
    std::string m_startedErrPath;
    int m_runs = 0;
};

std::string ReadWholeFile(const std::string& path);
