#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/campaign_rules.h"
#include "firmware/codec/firmware_image.h"
#include "firmware/fetch_event.h"
#include "firmware/firmware_service.h"
#include "firmware/job_clock.h"
#include "firmware/requester_filter.h"
#include "firmware/service_pool.h"
#include "firmware/service_status_sink.h"
#include "firmware/update_campaign.h"
#include "firmware/update_tracking.h"
#include "firmware/who_is_told.h"
#include "history/history_writer.h"

class CDeviceSocketList;
class CUpdateService;
struct DeviceInfo_tag;

// One firmware update: the image it serves, the service that serves it, the targets it tells and
// their tracking. Both front ends make one and read it: the window one for its update dialog,
// whose service it starts and stops; vemo-cli one per command. Everything runs on the thread that
// made the job; the threaded service hands its events over to that thread.
//
// The road of an update through the job: ServeOn... starts the service over the job's own copy
// of the image; TellAll / TellOne choose the targets, enter them into the tracking and send the
// update command; every answered request reaches OnFetchEvents, which feeds the tracking and the
// progress lines; a tick applies the tracking's timeouts while the service runs; a module is
// complete (its line, its outcome) only once its end reply has gone unrepeated for the tracking's
// dally time, and the service answers it until then; Finish stops the service and settles every
// outcome.
class CUpdateJob : public IFetchEventSink {
public:
    // status: where the service's lines and per-device progress go; null: nowhere. clock: where
    // its time and tick come from (it must outlive the job); null: the real clock.
    explicit CUpdateJob(IServiceStatusSink* status = nullptr,
                        CUpdateTracking::Timeouts timeouts = {}, IJobClock* clock = nullptr);
    ~CUpdateJob() override;  // stops the service
    CUpdateJob(const CUpdateJob&) = delete;
    CUpdateJob& operator=(const CUpdateJob&) = delete;

    // --- Serving: one service at a time, over a copy of the image that the job keeps.
    // The window's service on the event loop: preferredPort, else a port the system chooses.
    // Writes "固件更新服务已启动" or "固件更新服务启动失败" to the status sink.
    bool ServeOnEventLoop(const FirmwareImage_tag& image, uint16_t preferredPort);
    // vemo-cli's service on `threads` threads of its own.
    bool ServeOnThreads(FirmwareImage_tag image, const ServicePortChoice& choice, unsigned threads);
    // Stops the service (every answered request has reached the tracking when it returns), then
    // settles every outcome: targets still updating end as `open`.
    void Finish(UpdateResult open);
    bool Serving() const;
    uint16_t ServicePort() const;  // 0 unless serving
    // The window's service while it runs, for the window's shared pointer; null otherwise.
    CUpdateService* EventLoopService() const { return m_loopService; }
    // The image being served; null unless serving.
    const FirmwareImage_tag* Image() const { return Serving() ? m_image.get() : nullptr; }

    // --- Choosing and telling (only while serving; otherwise nothing is sent or entered).
    // A new update of every record; a record of another model than the image's is not waited
    // for (it skips the command) unless anyModel. update-all goes out through every socket.
    void TellAll(CDeviceSocketList& sockets, const std::vector<DeviceInfo_tag>& records,
                 bool anyModel) {
        TellCampaign(sockets, records, anyModel, {});
    }
    // A new update of the records under the rules (see CUpdateCampaign): a module of the image's
    // version is current and one of a newer version newer, neither told unless the rules say;
    // the rest are told at once (by update-all on every socket while no module of the image's
    // model is left out, else each by update-one) or in waves, failures told again, and the
    // untold skipped once failures reach the limit.
    void TellCampaign(CDeviceSocketList& sockets, const std::vector<DeviceInfo_tag>& records,
                      bool anyModel, const CampaignRules& rules);
    // update-one through the record's socket: whatever its model, the module fetches. It joins
    // the update still running, or begins a new one once nothing updates any more. `command` is
    // what the command carries (the settings dialog sends the addresses its fields show);
    // `reported` is the module as the scan found it, which is what fetches.
    void TellOne(const DeviceInfo_tag& reported, const DeviceInfo_tag& command);
    void TellOne(const DeviceInfo_tag& record) { TellOne(record, record); }
    // A target settled without being told (one of a resumed campaign): final at once. Works
    // whether or not the job serves.
    void Settle(const UpdateTarget_tag& target, UpdateResult result);
    // Tells every module that failed or timed out again, by update-one, in the update still
    // running; answers how many.
    size_t RetryFailed();

    // --- Whom the service answers: requests that arrive on the interface of a target told and
    // come from the address it reported; with serveUnlisted, everyone. Both services read the
    // filter on every request, so a change counts at once.
    void SetServeUnlisted(bool serveUnlisted);
    void AllowRequesters(const std::vector<DeviceInfo_tag>& records);
    // Before serving: whom the service answers instead (serve --allow).
    void LimitServiceTo(const CRequesterFilter& filter) { m_filter = filter; }
    struct UnservedRequester {
        uint32_t ifIndex = 0;
        uint32_t ip = 0;  // network byte order
        uint64_t requests = 0;
    };
    // Every (interface, address) whose valid requests went unanswered, with their count.
    std::vector<UnservedRequester> Unserved() const;

    // --- Confirmation: a module that fetched whole is done once it answers a scan again (see
    // CUpdateTracking). While any waits, the job scans its interface every 2 s through the
    // socket it was told by; the front end hands it every record its sockets receive.
    void OnModuleAnswered(const DeviceInfo_tag& record);

    // --- The history: each outcome once it is final (null: none).
    void SetHistory(IHistoryWriter* history) { m_history = history; }
    // Called just before a module is told, by whatever means: where a campaign writes its
    // intent down, so that a process that dies after telling leaves a trace of it.
    void OnBeforeTelling(std::function<void(const DeviceInfo_tag&)> handler) {
        m_beforeTelling = std::move(handler);
    }

    // --- Pausing: nobody new is told; modules already told are served to their end; the
    // untold are skipped once those end.
    void Pause();
    bool Paused() const { return m_paused; }
    // The campaign's canary did not all end updated, and nobody else was told.
    bool CanaryFailed() const { return m_campaign.CanaryFailed(); }

    // --- The bookkeeping.
    const CUpdateTracking& Tracking() const { return m_tracking; }
    // The times the tracking's target i was told (0 for one left alone).
    uint32_t Attempts(size_t target) const { return m_campaign.Attempts(target); }
    // The version the tracking's target i reported.
    std::array<uint8_t, 3> ReportedVersion(size_t target) const {
        return m_campaign.ReportedVersion(target);
    }
    // The image's SHA-256 while serving.
    const std::string& ImageSha256() const { return m_imageSha256; }
    // Its version, "1.3.0", or empty for an image without a three-byte version.
    const std::string& ImageVersionText() const { return m_imageVersion; }
    int64_t Now() const;
    // The tracking's timeouts, from the next update on (tests make them short).
    void SetTimeouts(CUpdateTracking::Timeouts timeouts) { m_timeouts = timeouts; }
    // What ending the program now would cut short; 0 unless serving.
    size_t ActiveCount() const;
    void OnFetchEvents(std::span<const FetchEvent> events) override;
    // Called after the targets change, at every tick while anything updates or fetches (fetch
    // events show at the tick's pace) and at the end.
    void OnChanged(std::function<void()> handler) { m_onChanged = std::move(handler); }

private:
    void BeginUpdate();
    void Tick();
    void ReportDoneFetches();
    void Changed();
    bool Moving() const;
    void Advance();
    void WriteFinalOutcomes();
    void AllowRequester(const DeviceInfo_tag& record);
    void ServedImage();
    void StartService(std::unique_ptr<IFirmwareService> service);
    void ScanForConfirmations();
    void SendUpdate(const DeviceInfo_tag& told, const DeviceInfo_tag& command);
    CUpdateCampaign::Tellers Tellers(std::function<void()> all);

    IServiceStatusSink* m_status;
    CUpdateTracking::Timeouts m_timeouts;
    CUpdateTracking m_tracking;
    std::unique_ptr<FirmwareImage_tag> m_image;
    std::unique_ptr<IFirmwareService> m_service;
    CUpdateService* m_loopService = nullptr;  // m_service, when it runs on the event loop
    std::unique_ptr<IJobClock> m_ownClock;
    IJobClock* m_clock;
    bool m_wasActive = false;  // at the last tick
    std::function<void()> m_onChanged;
    CUpdateCampaign m_campaign;
    CRequesterFilter m_filter;
    std::map<uint32_t, CDeviceSocket*> m_socketOfInterface;  // of the modules told
    int64_t m_lastScanMs = INT64_MIN / 2;
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> m_unserved;  // interface, address
    IHistoryWriter* m_history = nullptr;
    std::function<void(const DeviceInfo_tag&)> m_beforeTelling;
    bool m_paused = false;
    std::string m_imageSha256;
    std::string m_imageVersion;  // "1.3.0", or empty without a three-byte version
};
