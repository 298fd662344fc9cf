#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

#include "firmware/fetch_event.h"
#include "firmware/update_tracking.h"
#include "protocol/codec/device_info.h"

class CListCtrl;

// The update dialog's report list: one row per record told to update, kept live from the
// firmware service's fetch events and the bookkeeping's timeouts. The rows stay after the
// service stops, until the next update begins.
class CUpdateReport : public QObject, public IFetchEventSink {
    Q_OBJECT
public:
    explicit CUpdateReport(QObject* parent = nullptr);
    ~CUpdateReport() override;

    // The list the rows go into; its columns are made here.
    void AttachList(CListCtrl* list);

    // update-all was sent: a new report of every record; those of another model than the
    // image's are not waited for, since they skip the command.
    void BeginUpdateAll(const std::vector<DeviceInfo_tag>& records);
    // update-one was sent to the record: it joins the report that is still running, or begins a
    // new one once nothing updates any more.
    void AddUpdateOne(const DeviceInfo_tag& record);
    // Modules still fetching when the service stops cannot finish.
    void OnServiceStopped();

    void OnFetchEvents(std::span<const FetchEvent> events) override;
    // The bookkeeping's 30 s and 60 s, from the next update on; tests make them short.
    void SetTimeouts(CUpdateTracking::Timeouts timeouts) { m_timeouts = timeouts; }
    // What ending the program now would cut short; 0 while the service is stopped.
    size_t ActiveCount() const;
    const CUpdateTracking& Tracking() const { return m_tracking; }

private:
    void Add(const DeviceInfo_tag& record, bool applicable);
    void Tick();
    void ShowRows();
    int64_t Now() const { return m_clock.elapsed(); }

    CUpdateTracking::Timeouts m_timeouts;
    CUpdateTracking m_tracking;
    std::vector<DeviceInfo_tag> m_records;  // row i shows m_records[i]
    CListCtrl* m_list = nullptr;
    QElapsedTimer m_clock;
    QTimer m_tick;  // timeouts and the rows' refresh, while anything updates
};

// The bookkeeping's view of a record seen on its socket's interface.
UpdateTarget_tag TargetOfRecord(const DeviceInfo_tag& record);
