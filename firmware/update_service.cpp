#include "firmware/update_service.h"

#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event_sink.h"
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
    // The bookkeeping tells modules apart by the interface their requests arrive on.
    EnableArrivalInterface(service.m_hSocket);
    return true;
}

// One datagram by itself, with its sender and the interface it arrived on; -1 when nothing could
// be read, and for one longer than the buffer (consumed).
int ReceiveOne(int socket, uint8_t* buffer, size_t size, sockaddr_in& from, uint32_t& ifIndex) {
    iovec vector{buffer, size};
    alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr header{};
    header.msg_name = &from;
    header.msg_namelen = sizeof from;
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t received = ::recvmsg(socket, &header, MSG_DONTWAIT);
    if (received < 0 || (header.msg_flags & MSG_TRUNC) != 0) {
        return -1;
    }
    ifIndex = ArrivalInterface(header);
    return static_cast<int>(received);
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
    FetchEvent events[CReplyBatch::kSize];
};

CUpdateService::CUpdateService() : m_buffers(std::make_unique<Buffers>()) {}

CUpdateService::~CUpdateService() = default;

// Receives and answers one waiting request by itself; false when nothing was waiting.
bool CUpdateService::AnswerOneRequest() {
    Buffers& buffers = *m_buffers;
    sockaddr_in from{};
    uint32_t ifIndex = 0;
    const int size = ReceiveOne(m_hSocket, buffers.single, sizeof buffers.single, from, ifIndex);
    if (size < 0) {
        return false;  // nothing waiting, or one longer than any request (consumed)
    }
    const ServiceAnswer answer = AnswerServiceRequest(buffers.single, static_cast<size_t>(size),
                                                      g_pFirmwareImage, buffers.singleReply);
    if (answer.replySize > 0) {
        SendTo(buffers.singleReply.data(), static_cast<int>(answer.replySize),
               reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
    if (answer.progressLine) {
        ReportProgress(from, answer.percent);
    }
    FetchEvent event;
    if (FetchEventOf(answer, from, ifIndex, event)) {
        ReportFetchEvents({&event, 1});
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
            if (batch.answers[i].progressLine) {
                ReportProgress(request.from, batch.answers[i].percent);
            }
            events += FetchEventOf(batch.answers[i], request.from, request.arrivalIfIndex,
                                   batch.events[events])
                          ? 1
                          : 0;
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
        return false;
    }
    ShowServiceStatus("固件更新服务已启动");
    return true;
}

void StopUpdateService() {
    delete g_pUpdateService;
    g_pUpdateService = nullptr;
}
