// Any datagram that reaches a device socket goes through the reply decoder. A mutated frame almost
// never keeps its checksum, so each input is also decoded once more sealed as it stands (its bytes
// taken as a clear frame), which lets the mutations reach the element walk. Seeds: the reply
// tests' fixtures in clear (written by fuzz/seeds/write_fuzz_seeds).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "common/little_endian.h"
#include "protocol/codec/frame.h"
#include "protocol/codec/reply_decoder.h"
#include "protocol/codec/reply_encoder.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The decoder unscrambles in place, and only a frame long enough to be checked.
void RequireUnscrambledInPlace(const uint8_t* input, const uint8_t* buffer, size_t size) {
    auto expected = std::make_unique<uint8_t[]>(size);
    std::copy_n(input, size, expected.get());
    if (size >= kMinIncomingFrameSize) {
        ScrambleFrame(expected.get(), static_cast<int>(size));
    }
    Require(std::equal(buffer, buffer + size, expected.get()));
}

void RequireSoundRecord(const DeviceInfo_tag& record, size_t size) {
    Require(size >= kMinIncomingFrameSize);
    Require(record.socket == nullptr);
    Require(record.name[16] == 0 && record.model[16] == 0);
    std::vector<uint8_t> again = EncodeReply(record, static_cast<uint32_t>(size) * 0x9E3779B9u);
    Require(DecodeReply(again.data(), again.size()) == record);
}

void DecodeAsReceived(const uint8_t* data, size_t size) {
    // Exactly the datagram's size on the heap, so AddressSanitizer sees any read past it.
    auto buffer = std::make_unique<uint8_t[]>(size);
    std::copy_n(data, size, buffer.get());
    const auto record = DecodeReply(buffer.get(), size);
    RequireUnscrambledInPlace(data, buffer.get(), size);
    if (record) {
        RequireSoundRecord(*record, size);
    }
}

void DecodeSealed(const uint8_t* data, size_t size) {
    if (size < kMinIncomingFrameSize) {
        return;
    }
    auto buffer = std::make_unique<uint8_t[]>(size);
    std::copy_n(data, size, buffer.get());
    SealFrame(buffer.get(), size, ReadLe32(buffer.get()));
    const auto record = DecodeReply(buffer.get(), size);
    // The walk saw exactly the input's body.
    Require(
        std::equal(buffer.get() + kFrameBodyOffset, buffer.get() + size, data + kFrameBodyOffset));
    if (record) {
        RequireSoundRecord(*record, size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeAsReceived(data, size);
    DecodeSealed(data, size);
    return 0;
}
