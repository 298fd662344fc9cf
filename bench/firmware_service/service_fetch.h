#pragma once

#include <span>

#include "bench/firmware_service/lockstep_clients.h"

// A device fetching the image as a real one does: the header block, then the firmware piece by
// piece from its own offset, until it asks past the end. While it runs it reads only the size of
// each reply; Verify checks every reply's crc, type, offset and data against the image.
class CServiceFetch : public ILockstepFetch {
public:
    CServiceFetch(std::span<const uint8_t> header, std::span<const uint8_t> firmware);
    size_t Start(uint8_t* request) override;
    size_t Next(const uint8_t* reply, size_t size, uint8_t* request) override;
    bool Verify() const override;

    // Requests of one whole fetch: the header, every piece, and the one past the end.
    static size_t RequestsFor(size_t firmwareSize);

private:
    std::span<const uint8_t> m_header;
    std::span<const uint8_t> m_firmware;
    bool m_haveHeader = false;
    uint32_t m_offset = 0;
};

// Asks what a device asks, in the same order, and fills the request the same way.
size_t AskHeader(uint8_t* request);
size_t AskPiece(uint32_t offset, uint8_t* request);
