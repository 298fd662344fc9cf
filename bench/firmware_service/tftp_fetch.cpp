#include "bench/firmware_service/tftp_fetch.h"

#include <cstring>

namespace {
constexpr uint16_t kReadRequest = 1;
constexpr uint16_t kData = 3;
constexpr uint16_t kAck = 4;
constexpr size_t kBlockSize = 512;

uint16_t ReadBe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

void WriteBe16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value);
}
}  // namespace

CTftpFetch::CTftpFetch(std::string fileName, uint32_t expectedLength)
    : m_fileName(std::move(fileName)), m_expectedLength(expectedLength) {}

size_t CTftpFetch::Start(uint8_t* request) {
    static constexpr char kMode[] = "octet";
    WriteBe16(request, kReadRequest);
    std::memcpy(request + 2, m_fileName.c_str(), m_fileName.size() + 1);
    std::memcpy(request + 3 + m_fileName.size(), kMode, sizeof kMode);
    return 3 + m_fileName.size() + sizeof kMode;
}

size_t CTftpFetch::Next(const uint8_t* reply, size_t size, uint8_t* request) {
    if (size < 4 || ReadBe16(reply) != kData) {
        failed = true;
        return 0;
    }
    const uint16_t block = ReadBe16(reply + 2);
    const size_t data = size - 4;
    if (block == static_cast<uint16_t>(m_block + 1)) {  // a repeated block is only re-acknowledged
        m_block = block;
        m_received += static_cast<uint32_t>(data);
    }
    WriteBe16(request, kAck);
    WriteBe16(request + 2, m_block);
    if (data < kBlockSize) {
        failed = m_received != m_expectedLength;
        // The final ACK still goes out, so that the server's transfer ends at once instead of
        // sending its last block again to a port a later client may have been given.
        lastRequest = true;
    }
    return 4;
}
