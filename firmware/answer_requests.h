#pragma once

#include <cstddef>
#include <span>

#include "firmware/codec/firmware_image.h"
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
