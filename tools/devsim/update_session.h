#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "tools/devsim/firmware_fetch.h"

// One module fetching firmware over its own socket, connected to the firmware service, so that
// only the service's datagrams reach it.
class UpdateSession {
public:
    UpdateSession(size_t module, const sockaddr_in& service, const FetchSettings& settings);
    ~UpdateSession();
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;

    bool Open();  // false when no socket could be made
    int Fd() const { return m_fd; }
    size_t Module() const { return m_module; }
    const sockaddr_in& Service() const { return m_service; }
    const FirmwareFetch& Fetch() const { return m_fetch; }

    FetchStep Start(int64_t nowMs);
    // Takes one waiting datagram; false when none waits.
    bool ReceiveOne(int64_t nowMs, FetchStep& step);
    FetchStep OnTime(int64_t nowMs);
    bool Finished() const;
    // MonotonicUs() at the last receive call that returned a datagram.
    int64_t ReceivedUs() const { return m_receivedUs; }
    // MonotonicUs() at the first send of the current request (for a fetch that is done, the
    // request past the end: from then on the module asks for nothing more).
    int64_t AskedUs() const { return m_askedUs; }

private:
    FetchStep SendIfAsked(FetchStep step);

    size_t m_module;
    sockaddr_in m_service;
    FirmwareFetch m_fetch;
    int m_fd = -1;
    int64_t m_receivedUs = 0;
    int64_t m_askedUs = 0;
};
