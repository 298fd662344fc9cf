#include "firmware/update_service.h"

#include "firmware/codec/service_datagram.h"
#include "firmware/progress_line.h"
#include "firmware/service_batch.h"
#include "firmware/service_status_sink.h"
#include "state/shared_pointers.h"

namespace {

uint16_t g_preferredPort = UPDATE_SERVICE_PORT;

// Bounds the work of one wake-up so the event loop stays responsive under a flood; whatever is
// left waiting raises the next notification.
constexpr int kMaxBatchesPerWake = 8;

void ReportProgress(const sockaddr_in& device, uint32_t percent) {
    ProgressLineBuffer buffer;
    ShowServiceStatus(FormatProgressLine(device.sin_addr.s_addr, percent, buffer));
    ShowDeviceProgress(device.sin_addr.s_addr, ntohs(device.sin_port), percent);
}

bool BindServiceSocket(CUpdateService& service) {
    if (!service.Create(g_preferredPort, SOCK_DGRAM, FD_ALL_EVENTS) &&
        !service.Create(0, SOCK_DGRAM, FD_ALL_EVENTS)) {
        return false;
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

CUpdateService::CUpdateService() : m_batch(std::make_unique<CServiceBatch>()) {}

CUpdateService::~CUpdateService() = default;

// Takes every waiting request, a batch at a time. Each gets its own reply, sent to where it came
// from, and each piece request its own progress line, in the order the requests arrived.
void CUpdateService::OnReceive(int /*errorCode*/) {
    CServiceBatch& batch = *m_batch;
    for (int round = 0; round < kMaxBatchesPerWake; ++round) {
        const int count = batch.Receive(m_hSocket);
        ServiceAnswer answers[CServiceBatch::kSize];
        for (int i = 0; i < count; ++i) {
            if (batch.requestSize(i) < 0) {
                answers[i] = {};  // longer than any request: a failed receive
                continue;
            }
            answers[i] =
                AnswerServiceRequest(batch.request(i), static_cast<size_t>(batch.requestSize(i)),
                                     g_pFirmwareImage, batch.reply(i));
            if (answers[i].replySize > 0) {
                batch.QueueReply(i, answers[i].replySize);
            }
        }
        batch.SendQueued(m_hSocket);
        for (int i = 0; i < count; ++i) {
            if (answers[i].progressLine) {
                ReportProgress(batch.sender(i), answers[i].percent);
            }
        }
        if (count < CServiceBatch::kSize) {
            return;  // drained
        }
    }
}

bool StartUpdateService() {
    if (!g_pUpdateService) {
        g_pUpdateService = new CUpdateService;
    }
    if (g_pUpdateService->m_hSocket < 0 && !BindServiceSocket(*g_pUpdateService)) {
        delete g_pUpdateService;
        g_pUpdateService = nullptr;
        ShowServiceStatus("固件更新服务启动失败");
        return false;
    }
    ShowServiceStatus("固件更新服务已启动");
    return true;
}

void StopUpdateService() {
    delete g_pUpdateService;
    g_pUpdateService = nullptr;
}
