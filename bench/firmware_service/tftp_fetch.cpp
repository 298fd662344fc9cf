#include "bench/firmware_service/tftp_fetch.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint16_t kReadRequest = 1;
constexpr uint16_t kData = 3;
constexpr uint16_t kAck = 4;
constexpr size_t kBlockHead = 4;
constexpr size_t kBlockSize = 512;

uint16_t ReadBe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

void WriteBe16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value);
}
}  // namespace

CTftpFetch::CTftpFetch(std::string fileName, std::span<const uint8_t> file)
    : ILockstepFetch(file.size() / kBlockSize + 1), m_fileName(std::move(fileName)), m_file(file) {}

size_t CTftpFetch::Start(uint8_t* request) {
    static constexpr char kMode[] = "octet";
    WriteBe16(request, kReadRequest);
    std::memcpy(request + 2, m_fileName.c_str(), m_fileName.size() + 1);
    std::memcpy(request + 3 + m_fileName.size(), kMode, sizeof kMode);
    return 3 + m_fileName.size() + sizeof kMode;
}

size_t CTftpFetch::Next(const uint8_t* reply, size_t size, uint8_t* request) {
    if (size < kBlockHead) {
        return 0;
    }
    WriteBe16(request, kAck);
    std::memcpy(request + 2, reply + 2, 2);  // acknowledges the block just received
    // The final ACK still goes out, so that the server's transfer ends at once instead of sending
    // its last block again to a port a later client may have been given.
    lastRequest = size - kBlockHead < kBlockSize;
    return kBlockHead;
}

bool CTftpFetch::Verify() const {
    if (KeptCount() != m_file.size() / kBlockSize + 1) {
        return false;  // a repeated block is a block too many
    }
    for (size_t i = 0; i < KeptCount(); ++i) {
        const auto block = Kept(i);
        const size_t at = i * kBlockSize;
        const auto expected = m_file.subspan(at, std::min(kBlockSize, m_file.size() - at));
        if (block.size() < kBlockHead || ReadBe16(block.data()) != kData ||
            ReadBe16(block.data() + 2) != static_cast<uint16_t>(i + 1) ||
            !std::ranges::equal(block.subspan(kBlockHead), expected)) {
            return false;
        }
    }
    return true;
}
