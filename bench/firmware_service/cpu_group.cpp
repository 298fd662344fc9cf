/*
 * Makes a cgroup named after this process, lets a forked child put itself in, and reads back the
 * CPU time the kernel charged to the group. An empty m_path marks a group that couldn't be made.
 */
#include "bench/firmware_service/cpu_group.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

std::string Cgroup2Mount() {
    std::ifstream mounts("/proc/self/mounts");
    std::string device, mountPoint, type, rest;
    while (mounts >> device >> mountPoint >> type && std::getline(mounts, rest)) {
        if (type == "cgroup2") {
            return mountPoint;
        }
    }
    return {};
}

}  // namespace

CCpuGroup::CCpuGroup() {
    const std::string mount = Cgroup2Mount();
    if (mount.empty()) {
        return;
    }
    // The counter keeps several groups of one process apart: process 1234's second group ends in
    // "-1234-2".
    static int groups = 0;
    const std::string path =
        mount + "/vemo-bench-" + std::to_string(getpid()) + "-" + std::to_string(++groups);
    if (mkdir(path.c_str(), 0755) == 0) {
        m_path = path;
        m_procsPath = path + "/cgroup.procs";
    }
}

CCpuGroup::~CCpuGroup() {
    if (valid()) {
        // The kernel refuses to remove a group that still holds a process, so the members must
        // have exited first.
        rmdir(m_path.c_str());
    }
}

void CCpuGroup::JoinFromChild() const {
    if (!valid()) {
        return;
    }
    // Only async-signal-safe calls: this runs between fork and exec.
    const int fd = open(m_procsPath.c_str(), O_WRONLY);
    if (fd >= 0) {
        // Writing 0 to cgroup.procs moves the writing process itself, so the child needn't format
        // its pid.
        const char self[] = "0";
        [[maybe_unused]] const ssize_t written = write(fd, self, 1);
        close(fd);
    }
}

double CCpuGroup::CpuSeconds() const {
    std::ifstream stat(m_path + "/cpu.stat");
    std::string key;
    long long value = 0;
    while (valid() && stat >> key >> value) {
        if (key == "usage_usec") {
            // The kernel counts microseconds: 2500000 becomes 2.5.
            return double(value) / 1e6;
        }
    }
    return -1;
}

bool CCpuGroup::Empty() const {
    std::ifstream procs(m_procsPath);
    std::string pid;
    return !(procs >> pid);
}
