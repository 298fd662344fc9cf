#include "firmware/update_service.h"

#include <algorithm>

#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event_of_answer.h"
#include "firmware/fetch_event_sink.h"
#include "firmware/firmware_logging.h"
#include "firmware/progress_line.h"
#include "firmware/reply_batch.h"
#include "firmware/service_status_sink.h"
#include "platform/net/datagram_batch.h"
#include "platform/net/receive_options.h"
#include "state/shared_pointers.h"

namespace {

uint16_t g_preferredPort = UPDATE_SERVICE_PORT;

// Bounds the work of one wake-up so that the event loop stays responsive under a flood; whatever
// is left waiting raises the next notification.
constexpr int kMaxBatchesPerWake = 8;

// A single device leaves one request waiting at a time, and recvfrom and sendto answer it for less
// than recvmmsg and sendmmsg do; it may have asked again by the time its reply is out, so the first
// few requests of a wake-up are read one by one. A longer queue means many devices at once, and the
// rest of it is taken in batches.
constexpr int kSingleReadsPerWake = 4;

void ReportProgress(const sockaddr_in& device, uint32_t percent) {
    ProgressLineBuffer buffer;
    ShowServiceStatus(FormatProgressLine(device.sin_addr.s_addr, percent, buffer));
    ShowDeviceProgress(device.sin_addr.s_addr, ntohs(device.sin_port), percent);
}

bool BindServiceSocket(CUpdateService& service) {
    if (!service.Create(g_preferredPort, SOCK_DGRAM, FD_ALL_EVENTS)) {
        qCInfo(lcFirmware) << "port" << g_preferredPort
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

void SetPreferredServicePort(uint16_t port) {
    g_preferredPort = port;
}

struct CUpdateService::Buffers {
    // One slot: a lone request with the interface it arrived on, in one call.
    CDatagramBatch single{1, kServiceDatagramMax};
    ServiceReplyBuffer singleReply;
    CDatagramBatch requests{CReplyBatch::kSize, kServiceDatagramMax};
    CReplyBatch replies;
    ServiceAnswer answers[CReplyBatch::kSize];
    FetchEvent events[CReplyBatch::kSize];
};

CUpdateService::CUpdateService() : m_buffers(std::make_unique<Buffers>()) {}

CUpdateService::~CUpdateService() = default;

// Receives and answers one waiting request by itself; false when nothing was waiting.
bool CUpdateService::AnswerOneRequest() {
    Buffers& buffers = *m_buffers;
    if (buffers.single.Receive(m_hSocket) <= 0) {
        return false;  // nothing waiting
    }
    const Datagram_tag& request = buffers.single[0];
    if (request.length < 0) {
        return true;  // longer than any request: consumed, and the next one may be waiting
    }
    const auto size = static_cast<size_t>(request.length);
    const ServiceAnswer answer =
        AnswerServiceRequest(request.data, size, g_pFirmwareImage, buffers.singleReply);
    if (answer.replySize > 0) {
        SendTo(buffers.singleReply.data(), static_cast<int>(answer.replySize),
               reinterpret_cast<const sockaddr*>(&request.from), sizeof request.from);
    }
    if (answer.progressLine) {
        ReportProgress(request.from, answer.percent);
    }
    if (const auto event = FetchEventOfAnswer(request.data, size, answer, g_pFirmwareImage,
                                              request.from, request.arrivalIfIndex)) {
        ReportFetchEvents({&*event, 1});
    }
    return true;
}

void CUpdateService::AnswerBatches() {
    Buffers& batch = *m_buffers;
    for (int round = 0; round < kMaxBatchesPerWake; ++round) {
        const int count = batch.requests.Receive(m_hSocket);
        for (int i = 0; i < count; ++i) {
            const Datagram_tag& request = batch.requests[static_cast<size_t>(i)];
            ServiceAnswer& answer = batch.answers[i];
            answer = {};
            if (request.length < 0) {
                continue;  // longer than any request: a failed receive
            }
            answer = AnswerServiceRequest(request.data, static_cast<size_t>(request.length),
                                          g_pFirmwareImage, batch.replies.Next());
            if (answer.replySize > 0) {
                batch.replies.Queue(answer.replySize, request.from);
            }
        }
        batch.replies.Send(m_hSocket);
        size_t events = 0;
        for (int i = 0; i < count; ++i) {
            const Datagram_tag& request = batch.requests[static_cast<size_t>(i)];
            const ServiceAnswer& answer = batch.answers[i];
            if (answer.progressLine) {
                ReportProgress(request.from, answer.percent);
            }
            if (const auto event = FetchEventOfAnswer(
                    request.data, static_cast<size_t>(std::max(request.length, 0)), answer,
                    g_pFirmwareImage, request.from, request.arrivalIfIndex)) {
                batch.events[events++] = *event;
            }
        }
        ReportFetchEvents({batch.events, events});
        if (count < static_cast<int>(CReplyBatch::kSize)) {
            return;  // drained
        }
    }
}

// Takes every waiting request: the first few by themselves, the rest a batch at a time. Each gets
// its own reply, sent to where it came from, and each piece request its own progress line, in the
// order the requests arrived.
void CUpdateService::OnReceive(int /*errorCode*/) {
    for (int read = 0; read < kSingleReadsPerWake; ++read) {
        if (!AnswerOneRequest()) {
            return;
        }
    }
    AnswerBatches();
}

bool StartUpdateService() {
    if (!g_pUpdateService) {
        g_pUpdateService = new CUpdateService;
    }
    if (g_pUpdateService->m_hSocket < 0 && !BindServiceSocket(*g_pUpdateService)) {
        delete g_pUpdateService;
        g_pUpdateService = nullptr;
        ShowServiceStatus("固件更新服务启动失败");
        qCInfo(lcFirmware) << "the service could not start: no port could be bound";
        return false;
    }
    qCInfo(lcFirmware) << "the service started on port" << g_pUpdateService->boundPort;
    ShowServiceStatus("固件更新服务已启动");
    return true;
}

void StopUpdateService() {
    if (g_pUpdateService != nullptr) {
        qCInfo(lcFirmware) << "the service stopped";
    }
    delete g_pUpdateService;
    g_pUpdateService = nullptr;
}
