#include "bench/burst/burst_result.h"
#include "bench/burst/replayer.h"
#include "protocol/device_socket.h"
#include "tests/e2e/flood/socket_queue.h"

BurstMeter::BurstMeter(const CReplayer& replayer, size_t modules,
                       std::vector<CDeviceSocket*> sockets, std::function<bool()> listed)
    : m_replayer(replayer),
      m_modules(modules),
      m_sockets(std::move(sockets)),
      m_listed(std::move(listed)) {}

void BurstMeter::Request() {
    if (m_requests < 3) {
        m_open = true;
        m_openedUs = ThreadCpuUs();
    }
    ++m_requests;
}

void BurstMeter::Poll() {
    if (m_open && WorkedOff()) {
        m_cpuUs[m_requests - 1] = ThreadCpuUs() - m_openedUs;
        m_open = false;
    }
}

bool BurstMeter::WorkedOff() const {
    if (m_replayer.RepliesSent() < m_modules * static_cast<size_t>(m_requests) || !m_listed()) {
        return false;
    }
    for (CDeviceSocket* socket : m_sockets) {
        if (ReadSocketQueue(socket->m_hSocket).queuedBytes > 0 || socket->UnparsedCount() > 0) {
            return false;
        }
    }
    return true;
}

void BurstMeter::Fill(BurstResult& result) const {
    result.firstBurstCpuUs = m_cpuUs[0];
    result.repeatCpuUs = m_cpuUs[1] + m_cpuUs[2];
    for (CDeviceSocket* socket : m_sockets) {
        result.drops += ReadSocketQueue(socket->m_hSocket).drops;
    }
}
