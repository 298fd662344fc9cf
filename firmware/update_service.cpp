#include "firmware/update_service.h"

#include "firmware/codec/service_datagram.h"
#include "firmware/firmware_logging.h"
#include "firmware/progress_line.h"
#include "firmware/reply_batch.h"
#include "firmware/service_status_sink.h"
#include "platform/net/datagram_batch.h"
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
    return true;
}

}  // namespace

void SetPreferredServicePort(uint16_t port) {
    g_preferredPort = port;
}

struct CUpdateService::Buffers {
    uint8_t single[kServiceDatagramMax];
    ServiceReplyBuffer singleReply;
    CDatagramBatch requests{CReplyBatch::kSize, kServiceDatagramMax};
    CReplyBatch replies;
    ServiceAnswer answers[CReplyBatch::kSize];
};

CUpdateService::CUpdateService() : m_buffers(std::make_unique<Buffers>()) {}

CUpdateService::~CUpdateService() = default;

// Receives and answers one waiting request by itself; false when nothing was waiting.
bool CUpdateService::AnswerOneRequest() {
    Buffers& buffers = *m_buffers;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const int size = ReceiveFrom(buffers.single, sizeof buffers.single,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (size < 0) {
        return false;  // nothing waiting, or one longer than any request (consumed)
    }
    const ServiceAnswer answer = AnswerServiceRequest(buffers.single, static_cast<size_t>(size),
                                                      g_pFirmwareImage, buffers.singleReply);
    if (answer.replySize > 0) {
        SendTo(buffers.singleReply.data(), static_cast<int>(answer.replySize),
               reinterpret_cast<const sockaddr*>(&from), fromLength);
    }
    if (answer.progressLine) {
        ReportProgress(from, answer.percent);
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
        for (int i = 0; i < count; ++i) {
            if (batch.answers[i].progressLine) {
                ReportProgress(batch.requests[static_cast<size_t>(i)].from,
                               batch.answers[i].percent);
            }
        }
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
