#include "tools/devsim/update_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "firmware/codec/service_datagram.h"
#include "tools/devsim/monotonic_clock.h"

UpdateSession::UpdateSession(size_t module, const sockaddr_in& service,
                             const FetchSettings& settings)
    : m_module(module), m_service(service), m_fetch(settings) {}

UpdateSession::~UpdateSession() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool UpdateSession::Open() {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return false;
    }
    return connect(m_fd, reinterpret_cast<const sockaddr*>(&m_service), sizeof m_service) == 0;
}

// A lost request is like a lost reply: the timeout asks again.
FetchStep UpdateSession::SendIfAsked(FetchStep step) {
    if (step.send) {
        const auto request = m_fetch.Request();
        [[maybe_unused]] const ssize_t sent = send(m_fd, request.data(), request.size(), 0);
        if (step.event != FetchStep::kRetry) {
            m_askedUs = MonotonicUs();
        }
    }
    return step;
}

FetchStep UpdateSession::Start(int64_t nowMs) {
    return SendIfAsked(m_fetch.Start(nowMs));
}

bool UpdateSession::ReceiveOne(int64_t nowMs, FetchStep& step) {
    // One byte more than the largest reply, so that an oversized one is seen as such.
    std::array<uint8_t, kServiceDatagramMax + 1> buffer;
    const ssize_t size = recv(m_fd, buffer.data(), buffer.size(), 0);
    if (size < 0) {
        return false;
    }
    m_receivedUs = MonotonicUs();
    step = SendIfAsked(m_fetch.OnDatagram({buffer.data(), static_cast<size_t>(size)}, nowMs));
    return true;
}

FetchStep UpdateSession::OnTime(int64_t nowMs) {
    return SendIfAsked(m_fetch.OnTime(nowMs));
}

bool UpdateSession::Finished() const {
    return m_fetch.State() == FetchState::kDone || m_fetch.State() == FetchState::kFailed;
}
