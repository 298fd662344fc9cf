#include "firmware/update_job.h"

#include "firmware/codec/applicable_model.h"
#include "firmware/codec/image_digest.h"
#include "firmware/firmware_logging.h"
#include "firmware/progress_line.h"
#include "firmware/service_pool.h"
#include "firmware/update_offer.h"
#include "firmware/update_service.h"
#include "firmware/update_target.h"
#include "protocol/codec/device_info.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"

namespace {
// Timeouts are tens of seconds; a quarter second keeps the rows and the outcomes live.
constexpr int kTickMs = 250;
// As often as the window's scan cycle asks.
constexpr int64_t kConfirmScanMs = 2000;
}  // namespace

CUpdateJob::CUpdateJob(IServiceStatusSink* status, CUpdateTracking::Timeouts timeouts,
                       IJobClock* clock)
    : m_status(status),
      m_timeouts(timeouts),
      m_tracking(timeouts),
      m_ownClock(clock == nullptr ? std::make_unique<CRealJobClock>() : nullptr),
      m_clock(clock == nullptr ? m_ownClock.get() : clock) {
    m_filter.Limit();
}

CUpdateJob::~CUpdateJob() {
    m_clock->StopTicking();
    m_service.reset();
}

bool CUpdateJob::ServeOnEventLoop(const FirmwareImage_tag& image, uint16_t preferredPort) {
    if (Serving()) {
        return false;
    }
    m_image = std::make_unique<FirmwareImage_tag>(image);
    ServedImage();
    auto service = std::make_unique<CUpdateService>(*m_image, *this, &m_filter);
    const bool started = service->Start(preferredPort);
    if (started) {
        m_loopService = service.get();
        StartService(std::move(service));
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
    ServedImage();
    auto pool = std::make_unique<CServicePool>(*m_image, *this, &m_filter);
    if (!pool->Start(choice, threads)) {
        return false;
    }
    StartService(std::move(pool));
    return true;
}

void CUpdateJob::StartService(std::unique_ptr<IFirmwareService> service) {
    m_service = std::move(service);
    m_clock->StartTicking(kTickMs, [this] { Tick(); });
}

void CUpdateJob::Finish(UpdateResult open) {
    m_clock->StopTicking();
    if (m_service) {
        m_service->Stop();  // what its threads still hold reaches the tracking first
    }
    m_service.reset();
    m_loopService = nullptr;
    m_campaign.Stop(m_tracking, Now());
    m_tracking.End(open, Now());
    ReportDoneFetches();
    Advance();  // writes the last outcomes; the service is gone, so nobody more is told
    Changed();
}

bool CUpdateJob::Serving() const {
    return m_service != nullptr;
}

uint16_t CUpdateJob::ServicePort() const {
    return m_service ? m_service->BoundPort() : 0;
}

void CUpdateJob::TellCampaign(CDeviceSocketList& sockets,
                              const std::vector<DeviceInfo_tag>& records, bool anyModel,
                              const CampaignRules& rules) {
    if (!Serving()) {
        return;
    }
    m_timeouts.confirmMs = rules.confirmMs;
    BeginUpdate();
    std::vector<bool> waitedFor;
    for (const DeviceInfo_tag& record : records) {
        waitedFor.push_back(WaitsForRecord(*m_image, record, anyModel));
        AllowRequester(record);
    }
    const UpdateOffer_tag offer = ImageOffer(*m_image, ServicePort());
    const CUpdateCampaign::Tellers tell = Tellers(
        [&] { sockets.SendUpdateAll(offer.servicePort, offer.version, offer.applicableModel); });
    m_paused = false;
    m_campaign.Begin(records, waitedFor, ImageVersion(*m_image), rules, m_tracking, Now(), tell);
    Changed();
}

void CUpdateJob::TellOne(const DeviceInfo_tag& reported, const DeviceInfo_tag& command) {
    if (!Serving()) {
        return;
    }
    if (m_tracking.OpenCount() == 0) {
        BeginUpdate();
    }
    AllowRequester(reported);
    m_campaign.AddTold(reported, m_tracking, Now());
    SendUpdate(reported, command);
    Changed();
}

size_t CUpdateJob::RetryFailed() {
    if (!Serving()) {
        return 0;
    }
    const std::vector<DeviceInfo_tag> failed = m_campaign.FailedRecords(m_tracking);
    for (const DeviceInfo_tag& record : failed) {
        AllowRequester(record);
        m_campaign.AddTold(record, m_tracking, Now());
        SendUpdate(record, record);
    }
    Changed();
    return failed.size();
}

void CUpdateJob::Settle(const UpdateTarget_tag& target, UpdateResult result) {
    m_tracking.AddNotTold(target, result, Now());
    Changed();
}

void CUpdateJob::Pause() {
    if (!Serving() || m_paused) {
        return;
    }
    m_paused = true;
    m_campaign.Stop(m_tracking, Now());
    Advance();
    Changed();
}

void CUpdateJob::SendUpdate(const DeviceInfo_tag& told, const DeviceInfo_tag& command) {
    if (m_beforeTelling) {
        m_beforeTelling(told);
    }
    if (command.socket != nullptr) {
        command.socket->SendUpdate(command, ServicePort());
    }
}

// The intent is written before update-all too: the campaign names every module it reaches.
CUpdateCampaign::Tellers CUpdateJob::Tellers(std::function<void()> all) {
    return {[this](const DeviceInfo_tag& record) {
                if (record.socket != nullptr) {
                    record.socket->SendUpdate(record, ServicePort());
                }
            },
            std::move(all),
            [this](const DeviceInfo_tag& record) {
                if (m_beforeTelling) {
                    m_beforeTelling(record);
                }
            }};
}

// Who asked unanswered belongs to the update in which it asked.
void CUpdateJob::BeginUpdate() {
    m_tracking = CUpdateTracking(m_timeouts);
    m_tracking.SetImageVersion(ImageVersion(*m_image));
    m_campaign = CUpdateCampaign();
    m_unserved.clear();
}

void CUpdateJob::SetServeUnlisted(bool serveUnlisted) {
    m_filter.OpenToEveryone(serveUnlisted);
}

void CUpdateJob::AllowRequesters(const std::vector<DeviceInfo_tag>& records) {
    for (const DeviceInfo_tag& record : records) {
        AllowRequester(record);
    }
}

void CUpdateJob::AllowRequester(const DeviceInfo_tag& record) {
    const uint32_t ifIndex = TargetOfRecord(record).ifIndex;
    m_filter.AllowTarget(ifIndex, record.ip);
    if (record.socket != nullptr) {
        m_socketOfInterface[ifIndex] = record.socket;
    }
}

void CUpdateJob::OnModuleAnswered(const DeviceInfo_tag& record) {
    if (m_tracking.OpenCount() == 0) {
        return;
    }
    const uint32_t ifIndex = record.socket != nullptr ? record.socket->m_dwInterfaceIndex : 0;
    m_tracking.OnModuleAnswered(ifIndex, record.mac, record.version, Now());
    Advance();
    Changed();
}

// Every interface with a module that fetched whole hears a scan request every 2 s, until none
// is left to confirm.
void CUpdateJob::ScanForConfirmations() {
    const int64_t now = Now();
    if (now - m_lastScanMs < kConfirmScanMs) {
        return;
    }
    const std::vector<uint32_t> interfaces = m_tracking.InterfacesToScan();
    if (interfaces.empty()) {
        return;
    }
    m_lastScanMs = now;
    for (const uint32_t ifIndex : interfaces) {
        const auto socket = m_socketOfInterface.find(ifIndex);
        if (socket != m_socketOfInterface.end()) {
            socket->second->SendScanRequest();
            m_tracking.OnScanSent(ifIndex, now);
        }
    }
}

std::vector<CUpdateJob::UnservedRequester> CUpdateJob::Unserved() const {
    std::vector<UnservedRequester> requesters;
    for (const auto& [key, count] : m_unserved) {
        requesters.push_back({key.first, key.second, count});
    }
    return requesters;
}

// What the history and the front ends name the image by.
void CUpdateJob::ServedImage() {
    m_imageSha256 = ::ImageSha256(*m_image);
    const auto version = ImageVersion(*m_image);
    m_imageVersion = version ? FormatVersion(*version) : std::string();
}

void CUpdateJob::Advance() {
    const CUpdateCampaign::Tellers tell = Tellers({});
    if (Serving()) {
        m_campaign.Advance(m_tracking, Now(), tell);
    }
    WriteFinalOutcomes();
}

void CUpdateJob::WriteFinalOutcomes() {
    if (m_history != nullptr) {
        m_campaign.WriteKnownOutcomes(m_tracking, *m_history, m_imageVersion, m_imageSha256);
    }
}

int64_t CUpdateJob::Now() const {
    return m_clock->NowMs();
}

size_t CUpdateJob::ActiveCount() const {
    return Serving() ? m_tracking.ActiveCount(Now()) : 0;
}

void CUpdateJob::OnFetchEvents(std::span<const FetchEvent> events) {
    if (m_status != nullptr) {
        ReportFetchProgress(events, *m_status);
    }
    for (const FetchEvent& event : events) {
        if (event.kind == FetchEventKind::Unserved &&
            m_unserved[{event.ifIndex, event.ip}]++ == 0) {
            qCInfo(lcFirmware, "not answering %s on interface %u: no target reported it",
                   FormatIp(event.ip).c_str(), event.ifIndex);
        }
    }
    m_tracking.OnFetchEvents(events, Now());
    ReportDoneFetches();
    Advance();
}

// While nothing updates, fetches or dallies, the outcomes stand still: the tick tells its
// readers only up to the first tick of such a quiet time.
void CUpdateJob::Tick() {
    m_tracking.OnTime(Now());
    ReportDoneFetches();
    ScanForConfirmations();
    Advance();
    const bool active = Moving();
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

// Something updates, fetches, dallies or waits to be confirmed: outcomes may change by time.
bool CUpdateJob::Moving() const {
    return m_tracking.OpenCount() > 0 || m_tracking.ActiveCount(Now()) > 0;
}

// What a front end may print or show is in the history first: a module found current or of
// another model when it is told is final at once, and a kill after its line must not lose it.
void CUpdateJob::Changed() {
    WriteFinalOutcomes();
    m_wasActive = m_wasActive || Moving();  // the next tick reports
    if (m_onChanged) {
        m_onChanged();
    }
}
