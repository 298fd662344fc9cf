#include "firmware/fetch_event_of_answer.h"

#include "firmware/codec/service_datagram_layout.h"

namespace layout = service_layout;

namespace {

uint64_t FirmwareLength(const FirmwareImage_tag* image) {
    if (image == nullptr || !image->firmware.present) {
        return 0;
    }
    return image->Payload(image->firmware).size();
}

FetchStep PieceStep(const uint8_t* request, size_t size, const FirmwareImage_tag* image) {
    // An answered piece request always holds its offset; the guard only keeps the read inside.
    const uint32_t offset =
        size >= layout::kPieceDataOffset ? ReadLe32(request + layout::kPayloadOffset) : 0;
    return offset > FirmwareLength(image) ? FetchStep::PastEnd : FetchStep::Piece;
}

}  // namespace

std::optional<FetchEvent> FetchEventOfAnswer(const uint8_t* request, size_t size,
                                             const ServiceAnswer& answer,
                                             const FirmwareImage_tag* image,
                                             const sockaddr_in& from, uint32_t arrivalIfIndex) {
    if (answer.replySize == 0) {
        return std::nullopt;
    }
    FetchEvent event;
    event.ifIndex = arrivalIfIndex;
    event.ip = from.sin_addr.s_addr;
    event.port = ntohs(from.sin_port);
    event.step = answer.progressLine ? PieceStep(request, size, image) : FetchStep::Header;
    event.percent = answer.progressLine ? answer.percent : 0;
    return event;
}
