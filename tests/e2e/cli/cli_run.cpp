#include "tests/e2e/cli/cli_run.h"

#include <signal.h>

#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> CliInTheLab::Command(const std::vector<std::string>& arguments,
                                              const std::string& stdoutPath) {
    const std::string run = m_lab->WorkDir() + "/cli-" + std::to_string(++m_runs);
    m_outPath = stdoutPath.empty() ? run + ".out" : stdoutPath;
    m_errPath = run + ".err";
    // The shell only sends the streams to their files; vemo-cli gets the arguments as they are.
    std::vector<std::string> command = {"pc", "sh", "-c", "exec \"$0\" \"$@\" >\"$OUT\" 2>\"$ERR\"",
                                        VEMO_CLI_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.begin() + 1, {"env", "OUT=" + m_outPath, "ERR=" + m_errPath});
    return command;
}

CliRun CliInTheLab::RunCli(const std::vector<std::string>& arguments, const std::string& stdoutPath,
                           int timeoutMs) {
    CliRun run;
    run.status = m_lab->Run(Command(arguments, stdoutPath), nullptr, timeoutMs);
    run.out = stdoutPath.empty() ? ReadWholeFile(m_outPath) : std::string();
    run.err = ReadWholeFile(m_errPath);
    return run;
}

void CliInTheLab::StartCli(const std::vector<std::string>& arguments) {
    m_cli = std::make_unique<ChildProcess>(m_lab->LabCommand(Command(arguments, {})));
    m_startedOutPath = m_outPath;
    m_startedErrPath = m_errPath;
}

CliRun CliInTheLab::FinishCli(int timeoutMs) {
    CliRun run;
    run.status = m_cli->Wait(timeoutMs);
    m_cli.reset();
    run.out = ReadWholeFile(m_startedOutPath);
    run.err = ReadWholeFile(m_startedErrPath);
    return run;
}

std::string CliInTheLab::CliOutputSoFar() const {
    return ReadWholeFile(m_startedOutPath);
}

bool CliInTheLab::StopCli() {
    return m_cli && kill(m_cli->Pid(), SIGTERM) == 0;
}
