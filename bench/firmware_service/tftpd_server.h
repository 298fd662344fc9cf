#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "bench/firmware_service/cpu_group.h"

// tftpd-hpa in the foreground on a loopback port, serving one file from a temporary root of its
// own. It forks a process per transfer; its CPU, its children's included, is counted in a cgroup
// of its own.
class CTftpdServer {
public:
    static constexpr const char* kFileName = "firmware.bin";

    explicit CTftpdServer(std::span<const uint8_t> file);
    ~CTftpdServer();
    CTftpdServer(const CTftpdServer&) = delete;
    CTftpdServer& operator=(const CTftpdServer&) = delete;

    bool running() const { return m_pid > 0; }
    uint16_t port() const { return m_port; }
    // Ends the server once its transfers are over; answers the CPU seconds it and every transfer
    // process used, negative when they could not be counted.
    double Stop();

private:
    CCpuGroup m_group;
    std::string m_root;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};
