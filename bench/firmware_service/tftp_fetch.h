#pragma once

#include <string>

#include "bench/firmware_service/lockstep_clients.h"

// A minimal TFTP client (RFC 1350, octet mode, 512-byte blocks): read request, then one ACK per
// DATA block, until a block shorter than 512 bytes.
class CTftpFetch : public ILockstepFetch {
public:
    CTftpFetch(std::string fileName, uint32_t expectedLength);
    size_t Start(uint8_t* request) override;
    size_t Next(const uint8_t* reply, size_t size, uint8_t* request) override;

private:
    std::string m_fileName;
    uint32_t m_expectedLength;
    uint32_t m_received = 0;
    uint16_t m_block = 0;  // last block acknowledged
};
