#include "firmware/codec/service_datagram.h"

#include "firmware/codec/service_datagram_layout.h"

namespace layout = service_layout;

namespace {

ServiceAnswer AnswerHeaderRequest(const FirmwareImage_tag* image, ServiceReplyBuffer& reply) {
    const uint32_t count = CopyHeaderBlock(image, reply.data() + layout::kPayloadOffset);
    if (count == 0) {
        return {};
    }
    return {.replySize = layout::Seal(reply.data(), layout::kHeaderType, count),
            .kind = ServiceRequestKind::Header};
}

// A request too short to hold its offset is dropped: answering it would mean inventing an offset.
ServiceAnswer AnswerPieceRequest(const uint8_t* request, size_t size,
                                 const FirmwareImage_tag* image, ServiceReplyBuffer& reply) {
    if (size < layout::kPieceDataOffset) {
        return {};
    }
    const uint32_t offset = ReadLe32(request + layout::kPayloadOffset);
    uint32_t percent = 0;
    const uint32_t count =
        CopyFirmwarePiece(image, reply.data() + layout::kPieceDataOffset, offset, percent);
    WriteLe32(reply.data() + layout::kPayloadOffset, offset);
    const size_t replySize =
        layout::Seal(reply.data(), layout::kPieceType, layout::kPieceOffsetSize + count);
    const size_t firmwareLength = image != nullptr ? image->Payload(image->firmware).size() : 0;
    return {.replySize = replySize,
            .kind = ServiceRequestKind::Piece,
            .offset = offset,
            .percent = percent,
            .pastEnd = offset > firmwareLength};
}

}  // namespace

ServiceAnswer AnswerServiceRequest(const uint8_t* request, size_t size,
                                   const FirmwareImage_tag* image, ServiceReplyBuffer& reply) {
    if (request == nullptr || size < layout::kHeadSize || !layout::IsIntact(request, size)) {
        return {};
    }
    switch (request[layout::kTypeOffset]) {
        case layout::kHeaderType:
            return AnswerHeaderRequest(image, reply);
        case layout::kPieceType:
            return AnswerPieceRequest(request, size, image, reply);
        default:
            return {};
    }
}
