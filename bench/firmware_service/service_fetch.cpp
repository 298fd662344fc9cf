#include "bench/firmware_service/service_fetch.h"

#include <algorithm>
#include <cstring>

#include "firmware/codec/service_client.h"

CServiceFetch::CServiceFetch(std::span<const uint8_t> header, std::span<const uint8_t> firmware)
    : m_header(header), m_firmware(firmware) {}

size_t CServiceFetch::Start(uint8_t* request) {
    const auto ask = EncodeHeaderRequest();
    std::memcpy(request, ask.data(), ask.size());
    return ask.size();
}

size_t CServiceFetch::AskForPiece(uint8_t* request) const {
    const auto ask = EncodePieceRequest(m_offset);
    std::memcpy(request, ask.data(), ask.size());
    return ask.size();
}

size_t CServiceFetch::Next(const uint8_t* datagram, size_t size, uint8_t* request) {
    const auto reply = DecodeServiceReply(datagram, size);
    if (!reply) {
        failed = true;
        return 0;
    }
    if (!m_haveHeader) {
        failed =
            reply->type != kServiceHeaderType ||
            !std::equal(reply->data.begin(), reply->data.end(), m_header.begin(), m_header.end());
        m_haveHeader = true;
        return failed ? 0 : AskForPiece(request);
    }
    const auto rest = m_firmware.subspan(std::min<size_t>(m_offset, m_firmware.size()));
    const bool fits = reply->type == kServicePieceType && reply->offset == m_offset &&
                      reply->data.size() <= rest.size();
    if (!fits || !std::equal(reply->data.begin(), reply->data.end(), rest.begin())) {
        failed = true;
        return 0;
    }
    if (reply->data.empty()) {
        failed = m_offset != m_firmware.size();
        return 0;  // asked past the end: the device is done
    }
    m_offset += static_cast<uint32_t>(reply->data.size());
    return AskForPiece(request);
}
