#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <optional>
#include <string_view>
#include <vector>

#include "firmware/service_status_sink.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/list_control.h"
#include "platform/dialog/report_list_model.h"
#include "protocol/device_presence.h"
#include "protocol/device_sink.h"
#include "protocol/device_socket_list.h"
#include "protocol/device_table.h"
#include "protocol/listed_addresses.h"
#include "protocol/network_info.h"
#include "ui/kept_plan.h"
#include "ui/window_history.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;

// The program's one top-level window: scan buttons, a filter box, the device list, the status
// panes, and a one-second timer that drives the scan cycle of the device sockets (and, with
// 自动扫描, starts a new cycle every 30 seconds). Rows of
// modules that did not answer the last completed scan cycle are grey; rows sharing a static
// address with another module, or outside their interface's subnet, are marked.
class CMainWnd : public CDialog,
                 public IDeviceSink,
                 public IServiceStatusSink,
                 private ReportListModel::RowMarks {
    Q_OBJECT
public:
    // interfaces: the local interfaces to open sockets on; by default the system's are listed.
    explicit CMainWnd(QWidget* parent = nullptr,
                      std::optional<std::vector<NetworkInfo_tag>> interfaces = std::nullopt);
    ~CMainWnd() override;

    bool OnInitDialog() override;
    void OnTimer(int timerId) override;

    void OnStartScan();
    void OnStopScan();
    void OnRefresh();
    void OnFirmwareService();
    void OnDblClkDeviceList();
    void OnExportList();
    void OnBatchAddress();
    void OnImportPlan();
    void OnClearPlan();
    void OnDeviceListMenu(const QPoint& position);

    // Device list: merges one record by (socket, MAC). A changed row is rewritten at once; new
    // rows go in together, a frame's worth of answers later (ShowNewRows).
    void AddDevice(const DeviceInfo_tag& device) override;
    void ShowNewRows();
    bool RowsWaiting() const;  // records merged whose rows have not gone in yet
    void RemoveAllDevices();
    // Which records report which address, for the dialogs that hand addresses out.
    const CListedAddresses& ListedAddresses() const { return m_addresses; }
    const CDevicePresence& Presence() const { return m_presence; }
    const CKeptPlan& KeptPlan() const { return m_plan; }
    // The list's item data of a planned module no record answers for (plus its row in the plan).
    static constexpr uintptr_t kPlannedRow = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 1);
    // The name of the local interface with the system's index; empty when none has it.
    QString InterfaceNameOfIndex(uint32_t ifIndex) const;
    // Rows shown are those holding the filter text; applied a moment after the last keystroke.
    void ApplyFilter();
    // Where the status panes begin, on the screen: what another window leaves uncovered.
    int StatusPanesTop() const;
    // The items of the list's context menu, in the order shown.
    void FillDeviceListMenu(QMenu& menu);

    // The latest service line; the pane shows it at the screen's pace.
    void ShowServiceStatus(std::string_view utf8Line) override;
    const QString& ServiceStatusText() const { return m_strServiceStatus; }

    QIcon m_hIcon;
    int m_nTimer = 0;
    int m_nScanTicks = 0;
    int m_nTicksSinceScanStart = 0;
    CListCtrl* m_list = nullptr;
    CDeviceTable m_devices;
    CDeviceSocketList m_sockets{*this};  // its records come here; they die with the window
    QLabel* m_stcService = nullptr;
    QLabel* m_stcScan = nullptr;
    QLabel* m_stcFound = nullptr;
    QLineEdit* m_editFilter = nullptr;
    QLabel* m_stcShown = nullptr;
    QLabel* m_stcSelected = nullptr;
    QLabel* m_stcSilent = nullptr;
    QCheckBox* m_chkAutoScan = nullptr;
    // Where the settings and update dialogs write what they sent.
    CWindowHistory m_history{this};
    CKeptPlan m_plan;
    std::vector<bool> m_planDiffers;  // per record: it shows other than its row
    size_t m_planDifferCount = 0;
    std::vector<bool> m_plannedShown;  // per plan row: listed as a missing module
    size_t m_plannedShownCount = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Enter with one row selected opens its settings; ending the program while modules fetch
    // firmware asks first.
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(unsigned command) override;
    void OnShowWindow(bool show) override;
    void DestroyWindow() override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ConnectMessageMap();
    void AddSystemMenuItems();
    void CreateColumns();
    void FitColumnsOnScreen();
    CListCtrl::Row RowOf(size_t record) const;
    const QString& InterfaceName(const CDeviceSocket* socket) const;
    void KeepMinimumHeight();
    void ConnectFilterAndCounts();
    size_t RecordOf(const DeviceInfo_tag& device) const;
    void NoteAnswer(size_t record, bool changed);
    // Holds the list against the kept plan: every record's mark, and a silent row for each
    // planned module that no record answers for.
    void ApplyPlan();
    bool NotePlanned(size_t record);  // the record's mark; true when it changed
    void ShowPlannedRow(size_t row, bool shown);
    CListCtrl::Row PlannedRowOf(size_t row) const;
    int RecordRows() const;  // the list's rows of records (the planned ones come after them)
    void ScheduleCounts();
    void ShowCounts();
    QString FoundText(size_t count) const;
    const NetworkInfo_tag* NetworkOf(const CDeviceSocket* socket) const;
    bool OutsideInterfaceSubnet(const DeviceInfo_tag& device) const;
    QColor TextColor(uintptr_t record) const override;
    QString ToolTip(uintptr_t record) const override;

    std::optional<std::vector<NetworkInfo_tag>> m_interfaces;
    std::vector<NetworkInfo_tag> m_networks;  // one per socket, in the sockets' order
    std::vector<QString> m_interfaceNames;    // likewise
    QTimer m_newRows;
    QString m_strServiceStatus;
    QTimer m_servicePaneRefresh;
    CDevicePresence m_presence;
    CListedAddresses m_addresses;
    QTimer m_filterDelay;
    QTimer m_countsRefresh;
};
