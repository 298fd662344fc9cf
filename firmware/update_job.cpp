#include "firmware/update_job.h"

#include "firmware/codec/applicable_model.h"
#include "firmware/progress_line.h"
#include "firmware/update_offer.h"
#include "firmware/update_service.h"
#include "firmware/update_target.h"
#include "protocol/codec/device_info.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"

namespace {
// Timeouts are tens of seconds; a quarter second keeps the rows and the outcomes live.
constexpr int kTickMs = 250;
}  // namespace

bool WaitsForRecord(const FirmwareImage_tag& image, const DeviceInfo_tag& record, bool anyModel) {
    return anyModel || ImageFitsModel(image, record.model);
}

CUpdateJob::CUpdateJob(IServiceStatusSink* status, CUpdateTracking::Timeouts timeouts)
    : m_status(status), m_timeouts(timeouts), m_tracking(timeouts) {
    m_clock.start();
    m_tick.setInterval(kTickMs);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { Tick(); });
}

CUpdateJob::~CUpdateJob() {
    m_tick.stop();
    m_pool.reset();
    m_loopService.reset();
}

bool CUpdateJob::ServeOnEventLoop(const FirmwareImage_tag& image, uint16_t preferredPort) {
    if (Serving()) {
        return false;
    }
    m_image = std::make_unique<FirmwareImage_tag>(image);
    m_loopService = std::make_unique<CUpdateService>(*m_image, *this);
    const bool started = m_loopService->Start(preferredPort);
    if (!started) {
        m_loopService.reset();
    } else {
        m_tick.start();
    }
    if (m_status != nullptr) {
        m_status->ShowServiceStatus(started ? "固件更新服务已启动" : "固件更新服务启动失败");
    }
    return started;
}

bool CUpdateJob::ServeOnThreads(FirmwareImage_tag image, const ServicePortChoice& choice,
                                unsigned threads) {
    if (Serving()) {
        return false;
    }
    m_image = std::make_unique<FirmwareImage_tag>(std::move(image));
    m_pool = std::make_unique<CServicePool>(*m_image, *this);
    if (!m_pool->Start(choice, threads)) {
        m_pool.reset();
        return false;
    }
    m_tick.start();
    return true;
}

void CUpdateJob::Finish(UpdateResult open) {
    m_tick.stop();
    if (m_pool) {
        m_pool->Stop();  // what its threads still hold reaches the tracking first
    }
    m_pool.reset();
    m_loopService.reset();
    m_tracking.End(open, Now());
    ReportDoneFetches();
    Changed();
}

bool CUpdateJob::Serving() const {
    return m_loopService != nullptr || m_pool != nullptr;
}

uint16_t CUpdateJob::ServicePort() const {
    if (m_loopService) {
        return static_cast<uint16_t>(m_loopService->boundPort);
    }
    return m_pool ? m_pool->BoundPort() : 0;
}

void CUpdateJob::TellAll(CDeviceSocketList& sockets, const std::vector<DeviceInfo_tag>& records,
                         bool anyModel) {
    if (!Serving()) {
        return;
    }
    BeginUpdate();
    for (const DeviceInfo_tag& record : records) {
        AddTarget(record, WaitsForRecord(*m_image, record, anyModel));
    }
    const UpdateOffer_tag offer = ImageOffer(*m_image, ServicePort());
    sockets.SendUpdateAll(offer.servicePort, offer.version, offer.applicableModel);
    Changed();
}

void CUpdateJob::TellOne(const DeviceInfo_tag& reported, const DeviceInfo_tag& command) {
    if (!Serving()) {
        return;
    }
    if (m_tracking.UpdatingCount() == 0) {
        BeginUpdate();
    }
    AddTarget(reported, true);
    if (command.socket != nullptr) {
        command.socket->SendUpdate(command, ServicePort());
    }
    Changed();
}

void CUpdateJob::AddTarget(const DeviceInfo_tag& record, bool applicable) {
    m_tracking.Add(TargetOfRecord(record), applicable, Now());
}

void CUpdateJob::BeginUpdate() {
    m_tracking = CUpdateTracking(m_timeouts);
}

int64_t CUpdateJob::Now() const {
    return m_clock.elapsed();
}

size_t CUpdateJob::ActiveCount() const {
    return Serving() ? m_tracking.ActiveCount(Now()) : 0;
}

void CUpdateJob::OnFetchEvents(std::span<const FetchEvent> events) {
    if (m_status != nullptr) {
        ReportFetchProgress(events, *m_status);
    }
    m_tracking.OnFetchEvents(events, Now());
    ReportDoneFetches();
}

// While nothing updates, fetches or dallies, the outcomes stand still: the tick tells its
// readers only up to the first tick of such a quiet time.
void CUpdateJob::Tick() {
    m_tracking.OnTime(Now());
    ReportDoneFetches();
    const bool active = m_tracking.ActiveCount(Now()) > 0;
    if (active || m_wasActive) {
        Changed();
    }
    m_wasActive = active;
}

// A module is complete, for the lines too, only by the tracking's rule.
void CUpdateJob::ReportDoneFetches() {
    for (const FetchKey& done : m_tracking.TakeDoneFetches()) {
        if (m_status != nullptr) {
            ReportFetchDone(done.ip, done.port, *m_status);
        }
    }
}

void CUpdateJob::Changed() {
    if (m_onChanged) {
        m_onChanged();
    }
}
