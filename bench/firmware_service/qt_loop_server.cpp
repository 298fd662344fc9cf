#include "bench/firmware_service/qt_loop_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <array>

#include "bench/firmware_service/limit_server.h"

namespace {

// Bounds one wake-up, as the service bounds its own.
constexpr int kMaxAnswersPerWake = 256;

int BindLoopback(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        port = 0;
        return fd;
    }
    port = ntohs(local.sin_port);
    return fd;
}

void AnswerWaiting(int fd) {
    std::array<uint8_t, 2048> request;
    static const std::array<uint8_t, kLimitReplySize> reply{};
    for (int i = 0; i < kMaxAnswersPerWake; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        if (recvfrom(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     &fromLength) < 0) {
            return;
        }
        sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
               fromLength);
    }
}

}  // namespace

CQtLoopServer::CQtLoopServer() {
    std::promise<uint16_t> started;
    std::future<uint16_t> port = started.get_future();
    m_thread = std::thread(&CQtLoopServer::Run, this, std::move(started));
    m_port = port.get();
}

CQtLoopServer::~CQtLoopServer() {
    Stop();
}

double CQtLoopServer::Stop() {
    if (m_thread.joinable()) {
        if (m_loop) {
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        m_thread.join();
    }
    return m_cpuSeconds;
}

void CQtLoopServer::Run(std::promise<uint16_t> started) {
    uint16_t port = 0;
    const int fd = BindLoopback(port);
    if (port == 0) {
        if (fd >= 0) {
            close(fd);
        }
        started.set_value(0);
        return;
    }
    {
        QEventLoop loop;
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [fd] { AnswerWaiting(fd); });
        const double cpuAtStart = ThreadCpuSeconds();
        m_loop = &loop;
        started.set_value(port);
        loop.exec();
        m_cpuSeconds = ThreadCpuSeconds() - cpuAtStart;
    }
    close(fd);  // after the notifier has gone
}
