#pragma once

#include "bench/firmware_service/lockstep_clients.h"

// The client of the limit server: the same number of 11-byte requests a device sends for the
// image, each answered by one 523-byte datagram.
class CLimitFetch : public ILockstepFetch {
public:
    explicit CLimitFetch(uint64_t exchanges) : m_exchanges(exchanges) {}
    size_t Start(uint8_t* request) override;
    size_t Next(const uint8_t* reply, size_t size, uint8_t* request) override;

private:
    uint64_t m_exchanges;
};
