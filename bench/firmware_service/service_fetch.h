#pragma once

#include <span>

#include "bench/firmware_service/lockstep_clients.h"

// A device fetching the image as a real one does: the header block, then the firmware piece by
// piece from its own offset, until it asks past the end. Every reply is checked against the image.
class CServiceFetch : public ILockstepFetch {
public:
    CServiceFetch(std::span<const uint8_t> header, std::span<const uint8_t> firmware);
    size_t Start(uint8_t* request) override;
    size_t Next(const uint8_t* reply, size_t size, uint8_t* request) override;

private:
    size_t AskForPiece(uint8_t* request) const;

    std::span<const uint8_t> m_header;
    std::span<const uint8_t> m_firmware;
    bool m_haveHeader = false;
    uint32_t m_offset = 0;
};
