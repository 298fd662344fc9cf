#include "ui/update_report.h"

#include "firmware/codec/applicable_model.h"
#include "firmware/fetch_event_sink.h"
#include "platform/dialog/list_control.h"
#include "platform/net/interface_name.h"
#include "protocol/device_socket.h"
#include "state/shared_pointers.h"
#include "ui/column_layout.h"
#include "ui/device_row_text.h"

namespace {

constexpr int kTickMs = 250;

constexpr ColumnLayout kColumns[] = {
    {"接口", 55, LVCFMT_LEFT},   {"模块MAC", 145, LVCFMT_CENTER}, {"IP地址", 100, LVCFMT_CENTER},
    {"型号", 75, LVCFMT_CENTER}, {"进度", 50, LVCFMT_CENTER},     {"结果", 80, LVCFMT_CENTER},
};

enum Column { kInterface, kMac, kIp, kModel, kProgress, kResult };

QString ResultText(UpdateResult result) {
    switch (result) {
        case UpdateResult::Updating:
            break;
        case UpdateResult::Updated:
            return QStringLiteral("升级完成");
        case UpdateResult::Failed:
        case UpdateResult::Interrupted:
            return QStringLiteral("升级失败");
        case UpdateResult::Timeout:
            return QStringLiteral("超时");
        case UpdateResult::NotApplicable:
            return QStringLiteral("不适用");
    }
    return QStringLiteral("升级中");
}

bool FitsLoadedImage(const DeviceInfo_tag& record) {
    return g_pFirmwareImage == nullptr || ImageFitsModel(*g_pFirmwareImage, record.model);
}

}  // namespace

UpdateTarget_tag TargetOfRecord(const DeviceInfo_tag& record) {
    UpdateTarget_tag target;
    if (record.socket != nullptr) {
        target.ifIndex = record.socket->m_dwInterfaceIndex;
        target.interfaceName = InterfaceName(target.ifIndex);
    }
    target.mac = record.mac;
    target.ip = record.ip;
    target.model = record.model;
    return target;
}

CUpdateReport::CUpdateReport(QObject* parent) : QObject(parent) {
    m_clock.start();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CUpdateReport::Tick);
    SetFetchEventSink(this);
}

CUpdateReport::~CUpdateReport() {
    if (FetchEventSink() == this) {
        SetFetchEventSink(nullptr);
    }
}

void CUpdateReport::AttachList(CListCtrl* list) {
    m_list = list;
    LayOutReportColumns(*m_list, kColumns);
}

void CUpdateReport::BeginUpdateAll(const std::vector<DeviceInfo_tag>& records) {
    m_tracking = CUpdateTracking(m_timeouts);
    m_records.clear();
    if (m_list != nullptr) {
        m_list->DeleteAllItems();
    }
    for (const DeviceInfo_tag& record : records) {
        Add(record, FitsLoadedImage(record));
    }
    ShowRows();
}

void CUpdateReport::AddUpdateOne(const DeviceInfo_tag& record) {
    if (m_tracking.UpdatingCount() == 0) {
        BeginUpdateAll({});
    }
    // The command names no model: whatever its model, the module fetches.
    Add(record, true);
    ShowRows();
}

void CUpdateReport::Add(const DeviceInfo_tag& record, bool applicable) {
    const size_t row = m_tracking.Add(TargetOfRecord(record), applicable, Now());
    if (row == m_records.size()) {
        m_records.push_back(record);
    } else {
        m_records[row] = record;
    }
    m_tick.start();
}

void CUpdateReport::OnServiceStopped() {
    m_tracking.End(UpdateResult::Failed, Now());
    m_tick.stop();
    ShowRows();
}

// The rows follow at the tick's pace; a module back from a timeout wakes the tick again.
void CUpdateReport::OnFetchEvents(std::span<const FetchEvent> events) {
    m_tracking.OnFetchEvents(events, Now());
    if (!m_tick.isActive() && m_tracking.Count() > 0) {
        m_tick.start();
    }
}

size_t CUpdateReport::ActiveCount() const {
    return g_pUpdateService != nullptr ? m_tracking.ActiveCount(Now()) : 0;
}

void CUpdateReport::Tick() {
    m_tracking.OnTime(Now());
    ShowRows();
    if (m_tracking.UpdatingCount() == 0) {
        m_tick.stop();
    }
}

void CUpdateReport::ShowRows() {
    if (m_list == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_records.size(); ++i) {
        const int row = static_cast<int>(i);
        const DeviceInfo_tag& record = m_records[i];
        const TargetOutcome& outcome = m_tracking.Outcome(i);
        if (row >= m_list->GetItemCount()) {
            m_list->InsertItem(row, QString());
        }
        m_list->SetItemText(row, kInterface,
                            QString::fromStdString(m_tracking.Target(i).interfaceName));
        m_list->SetItemText(row, kMac, MacText(record));
        m_list->SetItemText(row, kIp, AddressText(record.ip));
        m_list->SetItemText(row, kModel, ModelText(record));
        m_list->SetItemText(row, kProgress, QStringLiteral("%1%").arg(outcome.percent));
        m_list->SetItemText(row, kResult, ResultText(outcome.result));
    }
}
