#include "bench/firmware_service/service_fetch.h"

#include <algorithm>
#include <cstring>

#include "firmware/codec/service_client.h"

namespace {
constexpr size_t kPieceHead = 11;  // a piece reply's bytes before its data
constexpr size_t kPieceMax = 512;
}  // namespace

size_t AskHeader(uint8_t* request) {
    const auto ask = EncodeHeaderRequest();
    std::memcpy(request, ask.data(), ask.size());
    return ask.size();
}

size_t AskPiece(uint32_t offset, uint8_t* request) {
    const auto ask = EncodePieceRequest(offset);
    std::memcpy(request, ask.data(), ask.size());
    return ask.size();
}

size_t CServiceFetch::RequestsFor(size_t firmwareSize) {
    return 1 + (firmwareSize + kPieceMax - 1) / kPieceMax + 1;
}

CServiceFetch::CServiceFetch(std::span<const uint8_t> header, std::span<const uint8_t> firmware)
    : ILockstepFetch(RequestsFor(firmware.size())), m_header(header), m_firmware(firmware) {}

size_t CServiceFetch::Start(uint8_t* request) {
    return AskHeader(request);
}

size_t CServiceFetch::Next(const uint8_t* /*reply*/, size_t size, uint8_t* request) {
    if (!m_haveHeader) {
        m_haveHeader = true;
        return AskPiece(m_offset, request);
    }
    if (size <= kPieceHead) {
        return 0;  // an empty piece, past the end: the device is done (or a bad reply)
    }
    m_offset += static_cast<uint32_t>(size - kPieceHead);
    return AskPiece(m_offset, request);
}

bool CServiceFetch::Verify() const {
    if (KeptCount() != RequestsFor(m_firmware.size())) {
        return false;
    }
    const auto header = DecodeServiceReply(Kept(0).data(), Kept(0).size());
    if (!header || header->type != kServiceHeaderType ||
        !std::ranges::equal(header->data, m_header)) {
        return false;
    }
    size_t offset = 0;
    for (size_t i = 1; i < KeptCount(); ++i) {
        const auto piece = DecodeServiceReply(Kept(i).data(), Kept(i).size());
        const auto expected =
            m_firmware.subspan(offset, std::min(kPieceMax, m_firmware.size() - offset));
        if (!piece || piece->type != kServicePieceType || piece->offset != offset ||
            !std::ranges::equal(piece->data, expected)) {
            return false;
        }
        offset += expected.size();
    }
    return offset == m_firmware.size();
}
