#pragma once

#include "bench/firmware_service/lockstep_clients.h"

// The client of the limit server: the very requests a device sends for the image, built the same
// way, each answered by one 523-byte datagram; Verify checks that every reply came, at its size.
class CLimitFetch : public ILockstepFetch {
public:
    explicit CLimitFetch(size_t exchanges) : ILockstepFetch(exchanges), m_exchanges(exchanges) {}
    size_t Start(uint8_t* request) override;
    size_t Next(const uint8_t* reply, size_t size, uint8_t* request) override;
    bool Verify() const override;

private:
    size_t m_exchanges;
    size_t m_answered = 0;
    uint32_t m_offset = 0;
};
