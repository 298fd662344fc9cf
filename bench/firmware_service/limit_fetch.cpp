/*
 * Walks through an image as a device would, one request per reply, moving its offset by the data
 * bytes each piece carried.
 */
#include "bench/firmware_service/limit_fetch.h"

#include "bench/firmware_service/limit_server.h"
#include "bench/firmware_service/service_fetch.h"

namespace {
constexpr size_t kPieceHead = 11;
}

size_t CLimitFetch::Start(uint8_t* request) {
    return AskHeader(request);
}

size_t CLimitFetch::Next(const uint8_t* /*reply*/, size_t size, uint8_t* request) {
    if (++m_answered == m_exchanges || size <= kPieceHead) {
        return 0;
    }
    // The first answer is to the header request, so it moves nothing. With 523-byte replies the
    // offsets asked are 0, 512, 1024 and so on.
    if (m_answered > 1) {
        m_offset += static_cast<uint32_t>(size - kPieceHead);
    }
    return AskPiece(m_offset, request);
}

bool CLimitFetch::Verify() const {
    if (KeptCount() != m_exchanges) {
        return false;
    }
    for (size_t i = 0; i < KeptCount(); ++i) {
        if (Kept(i).size() != kLimitReplySize) {
            return false;
        }
    }
    return true;
}
