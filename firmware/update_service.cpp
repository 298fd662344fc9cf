#include "firmware/update_service.h"

#include "firmware/answer_requests.h"
#include "firmware/firmware_logging.h"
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

}  // namespace

CUpdateService::CUpdateService(const FirmwareImage_tag& image, IFetchEventSink& events,
                               const CRequesterFilter* filter)
    : m_events(events), m_answerer(std::make_unique<CRequestAnswerer>(image, filter)) {}

CUpdateService::~CUpdateService() = default;

uint16_t CUpdateService::Bind(uint16_t port) {
    if (!Create(port, SOCK_DGRAM, FD_ALL_EVENTS)) {
        return 0;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (!GetSockName(reinterpret_cast<sockaddr*>(&bound), &length)) {
        Close();
        return 0;
    }
    return ntohs(bound.sin_port);
}

bool CUpdateService::Start(uint16_t preferredPort) {
    if (m_hSocket >= 0) {
        return true;
    }
    const uint16_t port =
        BindPreferredOrAny({.port = preferredPort}, [this](uint16_t p) { return Bind(p); });
    if (port == 0) {
        Close();
        qCInfo(lcFirmware) << "the service could not start: no port could be bound";
        return false;
    }
    boundPort = port;
    // The bookkeeping tells modules apart by the interface their requests arrive on.
    if (!EnableArrivalInterface(m_hSocket)) {
        qCInfo(lcFirmware) << "requests will not name their arrival interface (IP_PKTINFO refused)";
    }
    qCInfo(lcFirmware) << "the service started on port" << boundPort;
    return true;
}

// Receives what is waiting into the batch, answers it, sends the replies and hands the events on.
// Answers the number of datagrams taken (0: nothing was waiting).
int CUpdateService::AnswerWaiting(CDatagramBatch& batch) {
    const int count = batch.Receive(m_hSocket);
    if (count <= 0) {
        return 0;
    }
    const std::span<const FetchEvent> events = m_answerer->AnswerAndSend(batch, count, m_hSocket);
    if (!events.empty()) {
        m_events.OnFetchEvents(events);
    }
    return count;
}

// Takes every waiting request: the first few by themselves, the rest a batch at a time. Each gets
// its own reply, sent to where it came from, and its event, in the order the requests arrived.
void CUpdateService::OnReceive(int /*errorCode*/) {
    for (int read = 0; read < kSingleReadsPerWake; ++read) {
        if (AnswerWaiting(m_answerer->One()) == 0) {
            return;
        }
    }
    for (int round = 0; round < kMaxBatchesPerWake; ++round) {
        if (AnswerWaiting(m_answerer->Many()) < static_cast<int>(CReplyBatch::kSize)) {
            return;  // drained
        }
    }
}
