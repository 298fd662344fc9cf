#pragma once

#include "platform/net/socket_api.h"

#include <cstdint>
#include <functional>

#include "firmware/codec/service_datagram.h"

// Which port the firmware service takes: the preferred one, else (when allowed) whichever the
// system picks; port 0 means whichever the system picks.
struct ServicePortChoice {
    uint16_t port = UPDATE_SERVICE_PORT;
    bool fallBackToAny = true;      // false: that exact port or nothing
    uint32_t address = INADDR_ANY;  // network byte order; tests and benchmarks keep to loopback
};

// Tries bind(choice.port), then, when that fails and the choice allows it, bind(0). bind answers
// the port it got, 0 when it got none. Answers the port bound, 0 for none.
uint16_t BindPreferredOrAny(const ServicePortChoice& choice,
                            const std::function<uint16_t(uint16_t port)>& bind);

// The firmware service as the update job drives it, whichever road answers the requests (the
// window's event loop, or threads of their own for the command-line tool). Both answer from the
// job's image, ask the job's requester filter on every request (so it may change while they
// run) and hand every answered request's fetch event to the job's sink.
class IFirmwareService {
public:
    virtual ~IFirmwareService() = default;
    virtual uint16_t BoundPort() const = 0;
    // Ends serving; every answered request's event has reached the sink when it returns.
    virtual void Stop() = 0;
};
