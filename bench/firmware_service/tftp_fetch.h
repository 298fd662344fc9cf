#pragma once

#include <span>
#include <string>

#include "bench/firmware_service/lockstep_clients.h"

// A minimal TFTP client (RFC 1350, octet mode, 512-byte blocks): read request, then one ACK per
// DATA block, until a block shorter than 512 bytes. While it runs it reads only the block number
// and the size; Verify checks every block against the file.
class CTftpFetch : public ILockstepFetch {
public:
    CTftpFetch(std::string fileName, std::span<const uint8_t> file);
    size_t Start(uint8_t* request) override;
    size_t Next(const uint8_t* reply, size_t size, uint8_t* request) override;
    bool Verify() const override;

private:
    std::string m_fileName;
    std::span<const uint8_t> m_file;
};
