#include "tools/lab/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

int ExitStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath,
                           bool errorsApart) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!errorsApart) {
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        }
    }
    if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        Stop();
    }
}

bool ChildProcess::Running() {
    if (m_pid <= 0 || m_status >= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = ExitStatus(status);
        return false;
    }
    return true;
}

int ChildProcess::Wait(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Running() ? -1 : m_status;
}

int ChildProcess::Stop(int graceMs) {
    if (!Running()) {
        return m_status;
    }
    kill(m_pid, SIGTERM);
    if (Wait(graceMs) < 0) {
        kill(m_pid, SIGKILL);
        Wait(graceMs);
    }
    return m_status;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output, int timeoutMs) {
    char path[] = "/tmp/vemo-lab-output-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return -1;
    }
    close(fd);
    int status = -1;
    {
        ChildProcess child(argv, path, true);
        status = child.Wait(timeoutMs);
        if (status < 0) {
            child.Stop(1000);
        }
    }
    if (output != nullptr) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        *output = text.str();
    }
    std::remove(path);
    return status;
}
