#include "firmware/codec/service_client.h"

#include "firmware/codec/service_datagram_layout.h"

namespace layout = service_layout;

static_assert(kServiceHeaderType == layout::kHeaderType && kServicePieceType == layout::kPieceType);

std::array<uint8_t, kHeaderRequestSize> EncodeHeaderRequest() {
    std::array<uint8_t, kHeaderRequestSize> request{};
    layout::Seal(request.data(), layout::kHeaderType, 0);
    return request;
}

std::array<uint8_t, kPieceRequestSize> EncodePieceRequest(uint32_t offset) {
    std::array<uint8_t, kPieceRequestSize> request{};
    WriteLe32(request.data() + layout::kPayloadOffset, offset);
    layout::Seal(request.data(), layout::kPieceType, layout::kPieceOffsetSize);
    return request;
}

std::optional<ServiceReply> DecodeServiceReply(const uint8_t* datagram, size_t size) {
    if (datagram == nullptr || size < layout::kHeadSize || !layout::IsIntact(datagram, size)) {
        return std::nullopt;
    }
    const size_t payloadSize = size - layout::kHeadSize;
    const uint8_t* payload = datagram + layout::kPayloadOffset;
    switch (datagram[layout::kTypeOffset]) {
        case layout::kHeaderType:
            if (payloadSize != layout::kHeaderBlockSize) {
                return std::nullopt;
            }
            return ServiceReply{layout::kHeaderType, 0, {payload, payloadSize}};
        case layout::kPieceType:
            if (payloadSize < layout::kPieceOffsetSize ||
                payloadSize - layout::kPieceOffsetSize > layout::kPieceDataMax) {
                return std::nullopt;
            }
            return ServiceReply{
                layout::kPieceType,
                ReadLe32(payload),
                {payload + layout::kPieceOffsetSize, payloadSize - layout::kPieceOffsetSize}};
        default:
            return std::nullopt;
    }
}
