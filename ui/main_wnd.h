#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <optional>
#include <string_view>
#include <vector>

#include "firmware/service_status_sink.h"
#include "platform/dialog/dialog.h"
#include "protocol/device_sink.h"
#include "protocol/device_socket_list.h"
#include "protocol/network_info.h"
#include "ui/device_record_array.h"

class CListCtrl;
class QLabel;

// The program's one top-level window: scan buttons, the device list, three status panes, and a
// one-second timer that drives the scan cycle of the device sockets.
class CMainWnd : public CDialog, public IDeviceSink, public IServiceStatusSink {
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
    void OnDeviceListMenu(const QPoint& position);

    // Device list: merges one record by (socket, MAC) and shows it.
    void AddDevice(const DeviceInfo_tag& device) override;
    // Answers the index of the new or changed record, or -1 when it is already stored as is.
    int AddOrUpdate(const DeviceInfo_tag& device);
    void RemoveAllDevices();

    // The latest service line; the pane shows it at the screen's pace.
    void ShowServiceStatus(std::string_view utf8Line) override;
    const QString& ServiceStatusText() const { return m_strServiceStatus; }

    QIcon m_hIcon;
    int m_nTimer = 0;
    int m_nScanTicks = 0;
    CListCtrl* m_list = nullptr;
    DeviceRecordArray m_devices;
    CDeviceSocketList m_sockets;
    QLabel* m_stcService = nullptr;
    QLabel* m_stcScan = nullptr;
    QLabel* m_stcFound = nullptr;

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
    void WriteRow(int row);
    void KeepMinimumHeight();

    std::optional<std::vector<NetworkInfo_tag>> m_interfaces;
    QString m_strServiceStatus;
    QTimer m_servicePaneRefresh;
};
