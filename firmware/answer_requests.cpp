#include "firmware/answer_requests.h"

#include "firmware/codec/service_datagram.h"

namespace {

FetchEventKind KindOf(const ServiceAnswer& answer) {
    if (answer.kind == ServiceRequestKind::Header) {
        return FetchEventKind::Header;
    }
    return answer.pastEnd ? FetchEventKind::PastEnd : FetchEventKind::Piece;
}

FetchEvent EventOf(const ServiceAnswer& answer, const Datagram_tag& request) {
    FetchEvent event;
    event.ifIndex = request.arrivalIfIndex;
    event.ip = request.from.sin_addr.s_addr;
    event.port = ntohs(request.from.sin_port);
    event.kind = KindOf(answer);
    event.percent = answer.kind == ServiceRequestKind::Piece ? answer.percent : 0;
    return event;
}

}  // namespace

size_t AnswerRequests(const CDatagramBatch& requests, int count, const FirmwareImage_tag& image,
                      CReplyBatch& replies, std::span<FetchEvent> events,
                      const CRequesterFilter* filter) {
    size_t answered = 0;
    for (int i = 0; i < count && answered < events.size(); ++i) {
        const Datagram_tag& request = requests[static_cast<size_t>(i)];
        if (request.length <= 0) {
            continue;  // longer than any request, or nothing
        }
        const ServiceAnswer answer = AnswerServiceRequest(
            request.data, static_cast<size_t>(request.length), &image, replies.Next());
        if (answer.replySize == 0) {
            continue;
        }
        FetchEvent event = EventOf(answer, request);
        if (filter != nullptr && !filter->Allows(event.ifIndex, event.ip)) {
            event.kind = FetchEventKind::Unserved;  // the reply made stays unsent
            event.percent = 0;
        } else {
            replies.Queue(answer.replySize, request.from);
        }
        events[answered++] = event;
    }
    return answered;
}

std::span<const FetchEvent> CRequestAnswerer::AnswerAndSend(const CDatagramBatch& batch, int count,
                                                            int socket) {
    const size_t events = AnswerRequests(batch, count, m_image, m_replies, m_events, m_filter);
    m_replies.Send(socket);
    return {m_events.data(), events};
}
