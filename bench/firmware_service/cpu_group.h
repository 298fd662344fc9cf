#pragma once

#include <string>

// A cgroup v2 group of its own, so that the CPU of a server and of every process it forks is
// counted even when the server lets its children be reaped without waiting for them (tftpd-hpa
// ignores SIGCHLD, so getrusage never sees its transfer processes).
class CCpuGroup {
public:
    CCpuGroup();   // a fresh group under the cgroup2 mount; invalid when there is none
    ~CCpuGroup();  // removes the group, which must be empty by then
    CCpuGroup(const CCpuGroup&) = delete;
    CCpuGroup& operator=(const CCpuGroup&) = delete;

    bool valid() const { return !m_path.empty(); }
    // Moves the calling process into the group: call in the child between fork and exec.
    void JoinFromChild() const;
    // CPU seconds of every process that has run in the group; negative when unknown.
    double CpuSeconds() const;
    bool Empty() const;  // no process left in the group

private:
    std::string m_path;
    std::string m_procsPath;  // made beforehand: nothing may allocate between fork and exec
};
