#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event.h"
#include "firmware/reply_batch.h"
#include "firmware/requester_filter.h"
#include "platform/net/datagram_batch.h"

// The one road of a fetch: answers the first `count` requests of a received batch from the image,
// queues each reply for its requester, and writes one fetch event per answered request into
// `events` (room for CReplyBatch::kSize), in the order the requests arrived. The caller sends the
// replies and then hands the events on. Answers the number of events. A valid request from a
// requester the filter does not allow gets no reply, only an Unserved event; without a filter
// everyone is answered.
size_t AnswerRequests(const CDatagramBatch& requests, int count, const FirmwareImage_tag& image,
                      CReplyBatch& replies, std::span<FetchEvent> events,
                      const CRequesterFilter* filter = nullptr);

// What one socket of the firmware service answers with, on whichever road it runs: a one-slot
// batch for a lone requester, a full batch for many, the replies and their events. Made once per
// socket, so that answering allocates nothing.
class CRequestAnswerer {
public:
    // The image (and the filter, when given) must outlive it.
    CRequestAnswerer(const FirmwareImage_tag& image, const CRequesterFilter* filter)
        : m_image(image), m_filter(filter) {}

    CDatagramBatch& One() { return m_one; }
    CDatagramBatch& Many() { return m_many; }
    // Answers the first `count` requests received into `batch` (One or Many), sends the replies
    // through `socket` and answers the events, valid until the next call.
    std::span<const FetchEvent> AnswerAndSend(const CDatagramBatch& batch, int count, int socket);

private:
    const FirmwareImage_tag& m_image;
    const CRequesterFilter* m_filter;
    CDatagramBatch m_one{1, kServiceDatagramMax};
    CDatagramBatch m_many{CReplyBatch::kSize, kServiceDatagramMax};
    CReplyBatch m_replies;
    std::array<FetchEvent, CReplyBatch::kSize> m_events;
};
