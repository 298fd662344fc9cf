#include "bench/firmware_service/tftpd_server.h"

#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* kTftpd = "/usr/sbin/in.tftpd";

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A port that was free a moment ago; tftpd binds it right after.
uint16_t FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local = Loopback(0);
    bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    close(fd);
    return ntohs(local.sin_port);
}

// True once somebody holds the port: our own bind then fails.
bool PortTaken(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in local = Loopback(port);
    const bool taken = bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0;
    close(fd);
    return taken;
}

}  // namespace

CTftpdServer::CTftpdServer(std::span<const uint8_t> file) {
    char root[] = "/tmp/vemo-bench-tftp-XXXXXX";
    if (!mkdtemp(root)) {
        return;
    }
    m_root = root;
    chmod(root, 0755);
    const std::string path = m_root + "/" + kFileName;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    chmod(path.c_str(), 0644);  // tftpd serves only world-readable files

    m_port = FreeLoopbackPort();
    const std::string address = "127.0.0.1:" + std::to_string(m_port);
    m_pid = fork();
    if (m_pid == 0) {
        m_group.JoinFromChild();
        execl(kTftpd, kTftpd, "-L", "-a", address.c_str(), "-s", m_root.c_str(), nullptr);
        _exit(127);
    }
    for (int tries = 0; tries < 200 && !PortTaken(m_port); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!PortTaken(m_port)) {
        Stop();
    }
}

CTftpdServer::~CTftpdServer() {
    Stop();
    if (!m_root.empty()) {
        std::remove((m_root + "/" + kFileName).c_str());
        rmdir(m_root.c_str());
    }
}

double CTftpdServer::Stop() {
    if (m_pid <= 0) {
        return 0;
    }
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    // A transfer process may still be sending its last block.
    for (int tries = 0; tries < 100 && !m_group.Empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_group.CpuSeconds();
}
