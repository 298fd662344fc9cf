#include "ui/main_wnd.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <algorithm>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/list_control.h"
#include "res/application_icon.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "state/shared_pointers.h"
#include "ui/about_dlg.h"
#include "ui/column_layout.h"
#include "ui/device_dlg.h"
#include "ui/device_row_text.h"
#include "ui/ui_logging.h"
#include "ui/update_dlg.h"
#include "ui/update_questions.h"
#include "ui/update_selected.h"

namespace {
constexpr int kScanPeriodMs = 1000;
constexpr int kScanLengthTicks = 10;
constexpr int kMinimumWindowHeight = 200;
constexpr int kServicePaneRefreshMs = 16;  // about one frame

constexpr ColumnLayout kColumns[] = {
    {"#", 50, LVCFMT_CENTER},         {"模块名", 130, LVCFMT_LEFT},
    {"模块MAC", 150, LVCFMT_CENTER},  {"型号", 100, LVCFMT_CENTER},
    {"软件版本", 100, LVCFMT_CENTER}, {"IP地址", 150, LVCFMT_CENTER},
    {"子网掩码", 150, LVCFMT_CENTER}, {"默认网关", 150, LVCFMT_CENTER},
    {"DHCP", 120, LVCFMT_CENTER},
};

enum Column { kNumber, kName, kMac, kModel, kVersion, kIp, kMask, kGateway, kMode };

}  // namespace

CMainWnd::CMainWnd(QWidget* parent, std::optional<std::vector<NetworkInfo_tag>> interfaces)
    : CDialog(kMainWindowTemplate, parent), m_interfaces(std::move(interfaces)) {
    m_hIcon = ApplicationIcon();
    m_servicePaneRefresh.setSingleShot(true);
    m_servicePaneRefresh.setInterval(kServicePaneRefreshMs);
    connect(&m_servicePaneRefresh, &QTimer::timeout, this, [this] {
        if (m_stcService) {
            m_stcService->setText(m_strServiceStatus);
        }
    });
    ConnectMessageMap();
    SetDeviceSink(this);
    SetServiceStatusSink(this);
    g_pMainWnd = this;
}

CMainWnd::~CMainWnd() {
    SetServiceStatusSink(nullptr);
    SetDeviceSink(nullptr);
}

void CMainWnd::ConnectMessageMap() {
    MapClicked(IDC_BTN_START_SCAN, &CMainWnd::OnStartScan);
    MapClicked(IDC_BTN_STOP_SCAN, &CMainWnd::OnStopScan);
    MapClicked(IDC_BTN_REFRESH, &CMainWnd::OnRefresh);
    MapClicked(IDC_BTN_FIRMWARE_SERVICE, &CMainWnd::OnFirmwareService);
    auto* list = GetDlgItem<CListCtrl>(IDC_LIST_DEVICES);
    connect(list, &CListCtrl::itemDoubleClicked, this, &CMainWnd::OnDblClkDeviceList);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &CListCtrl::customContextMenuRequested, this, &CMainWnd::OnDeviceListMenu);
}

void CMainWnd::OnDeviceListMenu(const QPoint& position) {
    QMenu menu(this);
    AddUpdateSelectedItem(menu, *this);
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void CMainWnd::OnOK() {
    if (m_list->GetSelectedCount() == 1) {
        OnDblClkDeviceList();
        return;
    }
    if (MayEndWhileUpdating()) {
        CDialog::OnOK();
    }
}

void CMainWnd::OnCancel() {
    if (MayEndWhileUpdating()) {
        CDialog::OnCancel();
    }
}

void CMainWnd::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST_DEVICES, m_list);
    DDX_Control(dx, IDC_STC_SERVICE, m_stcService);
    DDX_Control(dx, IDC_STC_SCAN, m_stcScan);
    DDX_Control(dx, IDC_STC_FOUND, m_stcFound);
}

bool CMainWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    AddSystemMenuItems();
    setWindowIcon(m_hIcon);
    // A second copy finds this window by this title.
    SetWindowText(LoadString(IDS_MAIN_TITLE));
    CreateColumns();
    if (m_interfaces) {
        m_sockets.CreateSockets(*m_interfaces);
    } else {
        m_sockets.CreateSockets();
    }
    m_nTimer = startTimer(kScanPeriodMs);
    OnStartScan();
    KeepMinimumHeight();
    return true;
}

void CMainWnd::AddSystemMenuItems() {
    QMenu* menu = GetSystemMenu();
    const QString about = LoadString(IDS_ABOUTBOX);
    if (menu == nullptr || about.isEmpty()) {
        return;
    }
    menu->addSeparator();
    menu->addAction(about)->setData(IDM_ABOUTBOX);
}

void CMainWnd::CreateColumns() {
    LayOutReportColumns(*m_list, kColumns);
}

void CMainWnd::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(command);
}

void CMainWnd::OnTimer(int /*timerId*/) {
    m_sockets.ScanStep();
    if (m_nScanTicks > 0) {
        --m_nScanTicks;
        if (m_nScanTicks == 0) {
            OnStopScan();
        } else {
            m_stcScan->setText(QStringLiteral("正在扫描%1").arg(m_nScanTicks));
        }
    }
}

void CMainWnd::OnStartScan() {
    qCDebug(lcUi) << "scan started on" << m_sockets.m_sockets.size() << "socket(s)";
    m_sockets.ScanStart();
    m_nScanTicks = kScanLengthTicks;
}

void CMainWnd::OnStopScan() {
    qCDebug(lcUi) << "scan ended;" << m_devices.GetSize() << "module(s) listed";
    m_sockets.ScanStop();
    m_nScanTicks = 0;
    m_stcScan->setText(QStringLiteral("扫描完成"));
}

void CMainWnd::OnRefresh() {
    RemoveAllDevices();
    OnStartScan();
}

void CMainWnd::OnShowWindow(bool show) {
    CDialog::OnShowWindow(show);
    if (show) {
        // Start-up measurements wait for this line.
        qCDebug(lcUi) << "main window shown";
    }
}

void CMainWnd::DestroyWindow() {
    killTimer(m_nTimer);
    CDialog::DestroyWindow();
}

int CMainWnd::AddOrUpdate(const DeviceInfo_tag& device) {
    for (int i = 0; i < m_devices.GetSize(); ++i) {
        DeviceInfo_tag& stored = m_devices[i];
        if (SameDevice(stored, device)) {
            if (stored == device) {
                return -1;
            }
            stored = device;
            return i;
        }
    }
    return m_devices.Add(device);
}

void CMainWnd::AddDevice(const DeviceInfo_tag& device) {
    const int row = AddOrUpdate(device);
    if (row < 0 || m_list == nullptr) {
        return;
    }
    if (row >= m_list->GetItemCount()) {
        m_list->InsertItem(row, QString::number(row + 1));
        m_stcFound->setText(QStringLiteral("已发现:%1").arg(row + 1));
    }
    WriteRow(row);
    m_list->SetItemData(row, static_cast<uintptr_t>(row));
}

void CMainWnd::WriteRow(int row) {
    const DeviceInfo_tag& device = m_devices[row];
    m_list->SetItemText(row, kMac, MacText(device));
    m_list->SetItemText(row, kMode, AddressModeText(device));
    m_list->SetItemText(row, kIp, AddressText(device.ip));
    m_list->SetItemText(row, kMask, AddressText(device.mask));
    m_list->SetItemText(row, kGateway, AddressText(device.gateway));
    m_list->SetItemText(row, kName, NameText(device));
    m_list->SetItemText(row, kModel, ModelText(device));
    m_list->SetItemText(row, kVersion, VersionText(device));
}

void CMainWnd::RemoveAllDevices() {
    m_devices.RemoveAll();
    m_list->DeleteAllItems();
}

void CMainWnd::ShowServiceStatus(std::string_view utf8Line) {
    m_strServiceStatus =
        QString::fromUtf8(utf8Line.data(), static_cast<qsizetype>(utf8Line.size()));
    if (!m_servicePaneRefresh.isActive()) {
        m_servicePaneRefresh.start();
    }
}

// One dialog for the program's life, so that it keeps the chosen path and info between openings.
void CMainWnd::OnFirmwareService() {
    if (g_pUpdateDlg == nullptr) {
        g_pUpdateDlg = new CUpdateDlg();
    }
    g_pUpdateDlg->DoModal();
}

// Acts on the selection, not on the row under the pointer.
void CMainWnd::OnDblClkDeviceList() {
    if (m_list->GetSelectedCount() != 1) {
        return;
    }
    const uintptr_t record = m_list->GetItemData(m_list->GetSelectedRows().front());
    CDeviceDlg dialog(&m_devices[static_cast<int>(record)]);
    dialog.DoModal();
}

void CMainWnd::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    KeepMinimumHeight();
}

void CMainWnd::moveEvent(QMoveEvent* event) {
    CDialog::moveEvent(event);
    KeepMinimumHeight();
}

// The 200-pixel minimum counts the whole window, frame included, as the sizing border reports it.
void CMainWnd::KeepMinimumHeight() {
    const int frame = std::max(0, frameGeometry().height() - height());
    const int client = std::max(0, kMinimumWindowHeight - frame);
    if (minimumHeight() != client) {
        setMinimumHeight(client);
    }
}
