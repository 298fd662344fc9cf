#include "firmware/update_service.h"

#include <array>

#include "firmware/answer_requests.h"
#include "firmware/firmware_logging.h"
#include "firmware/reply_batch.h"
#include "platform/net/datagram_batch.h"
#include "platform/net/receive_options.h"

namespace {

// Bounds the work of one wake-up so that the event loop stays responsive under a flood; whatever
// is left waiting raises the next notification.
constexpr int kMaxBatchesPerWake = 8;

// A single device leaves one request waiting at a time, and a one-slot receive answers it for less
// than a full batch does; it may have asked again by the time its reply is out, so the first few
// requests of a wake-up are read one by one. A longer queue means many devices at once, and the
// rest of it is taken in batches.
constexpr int kSingleReadsPerWake = 4;

bool BindServiceSocket(CUpdateService& service, uint16_t preferredPort) {
    if (!service.Create(preferredPort, SOCK_DGRAM, FD_ALL_EVENTS)) {
        qCInfo(lcFirmware) << "port" << preferredPort
                           << "is taken; the service falls back to a port the system chooses";
        if (!service.Create(0, SOCK_DGRAM, FD_ALL_EVENTS)) {
            return false;
        }
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (!service.GetSockName(reinterpret_cast<sockaddr*>(&bound), &length)) {
        return false;
    }
    service.boundPort = ntohs(bound.sin_port);
    // The bookkeeping tells modules apart by the interface their requests arrive on.
    if (!EnableArrivalInterface(service.m_hSocket)) {
        qCInfo(lcFirmware) << "requests will not name their arrival interface (IP_PKTINFO refused)";
    }
    return true;
}

}  // namespace

struct CUpdateService::Buffers {
    CDatagramBatch single{1, kServiceDatagramMax};
    CDatagramBatch many{CReplyBatch::kSize, kServiceDatagramMax};
    CReplyBatch replies;
    std::array<FetchEvent, CReplyBatch::kSize> events;
};

CUpdateService::CUpdateService(const FirmwareImage_tag& image, IFetchEventSink& events)
    : m_image(image), m_events(events), m_buffers(std::make_unique<Buffers>()) {}

CUpdateService::~CUpdateService() = default;

bool CUpdateService::Start(uint16_t preferredPort) {
    if (m_hSocket >= 0) {
        return true;
    }
    if (!BindServiceSocket(*this, preferredPort)) {
        Close();
        qCInfo(lcFirmware) << "the service could not start: no port could be bound";
        return false;
    }
    qCInfo(lcFirmware) << "the service started on port" << boundPort;
    return true;
}

// Receives what is waiting into the batch, answers it, sends the replies and hands the events on.
// Answers the number of datagrams taken (0: nothing was waiting).
int CUpdateService::AnswerWaiting(CDatagramBatch& batch) {
    Buffers& buffers = *m_buffers;
    const int count = batch.Receive(m_hSocket);
    if (count <= 0) {
        return 0;
    }
    const size_t events =
        AnswerRequests(batch, count, m_image, buffers.replies, buffers.events, m_filter);
    buffers.replies.Send(m_hSocket);
    if (events > 0) {
        m_events.OnFetchEvents({buffers.events.data(), events});
    }
    return count;
}

// Takes every waiting request: the first few by themselves, the rest a batch at a time. Each gets
// its own reply, sent to where it came from, and its event, in the order the requests arrived.
void CUpdateService::OnReceive(int /*errorCode*/) {
    for (int read = 0; read < kSingleReadsPerWake; ++read) {
        if (AnswerWaiting(m_buffers->single) == 0) {
            return;
        }
    }
    for (int round = 0; round < kMaxBatchesPerWake; ++round) {
        if (AnswerWaiting(m_buffers->many) < static_cast<int>(CReplyBatch::kSize)) {
            return;  // drained
        }
    }
}
