#include "ui/main_wnd.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <algorithm>
#include <array>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/list_control.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/window_owner.h"
#include "protocol/codec/device_info_text.h"
#include "res/application_icon.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "ui/about_dlg.h"
#include "ui/batch_address_dlg.h"
#include "ui/column_layout.h"
#include "ui/device_dlg.h"
#include "ui/device_row_text.h"
#include "ui/language_menu.h"
#include "ui/list_export.h"
#include "ui/lower_layer_texts.h"
#include "ui/plant_import.h"
#include "ui/shared_pointers.h"
#include "ui/ui_logging.h"
#include "ui/update_dlg.h"
#include "ui/update_questions.h"
#include "ui/update_selected.h"
#include "ui/update_tooltip.h"
#include "ui/window_settings.h"

namespace {
constexpr int kScanPeriodMs = 1000;
constexpr int kScanLengthTicks = 10;
// With 自动扫描 a module that dies turns grey within a minute, and the links stay quiet most of it.
constexpr int kAutoScanPeriodTicks = 30;
constexpr int kMinimumWindowHeight = 200;
constexpr int kServicePaneRefreshMs = 16;  // about one frame
// New rows go in at the screen's pace: a burst that arrives within a frame is drawn once.
constexpr int kNewRowsPaceMs = 16;
constexpr qint64 kRowSliceNs = 4'000'000;
constexpr size_t kRowsBetweenClockReads = 64;
constexpr qsizetype kExpectedRowLength = 128;  // the ten texts of a typical row
constexpr int kCountsRefreshMs = 16;           // the panes' counts, at the screen's pace
// Long enough for a word typed at once to filter once; short enough to feel immediate.
constexpr int kFilterDelayMs = 120;
constexpr size_t kPartnersNamed = 4;  // in a conflict's tooltip
const QColor kSilentColor(0x80, 0x80, 0x80);
const QColor kConflictColor(0xD0, 0x00, 0x00);
const QColor kOutsideSubnetColor(0xB3, 0x59, 0x00);
const QColor kPlanDriftColor(0x80, 0x00, 0xC0);

constexpr ColumnOrder kText = ColumnOrder::kText;
constexpr ColumnOrder kNumbers = ColumnOrder::kNumbers;

constexpr ColumnLayout kColumns[] = {
    {"#", 50, LVCFMT_CENTER, kNumbers},
    {QT_TRANSLATE_NOOP("ReportColumns", "模块名"), 130, LVCFMT_LEFT, kText},
    {QT_TRANSLATE_NOOP("ReportColumns", "模块MAC"), 150, LVCFMT_CENTER, kText},
    {QT_TRANSLATE_NOOP("ReportColumns", "型号"), 100, LVCFMT_CENTER, kText},
    {QT_TRANSLATE_NOOP("ReportColumns", "软件版本"), 100, LVCFMT_CENTER, kNumbers},
    {QT_TRANSLATE_NOOP("ReportColumns", "IP地址"), 150, LVCFMT_CENTER, kNumbers},
    {QT_TRANSLATE_NOOP("ReportColumns", "子网掩码"), 150, LVCFMT_CENTER, kNumbers},
    {QT_TRANSLATE_NOOP("ReportColumns", "默认网关"), 150, LVCFMT_CENTER, kNumbers},
    {"DHCP", 120, LVCFMT_CENTER, kText},
    {QT_TRANSLATE_NOOP("ReportColumns", "接口"), 100, LVCFMT_CENTER, kText},
};

enum Column { kNumber, kName, kMac, kModel, kVersion, kIp, kMask, kGateway, kMode, kInterface };

}  // namespace

CMainWnd::CMainWnd(QWidget* parent, std::optional<std::vector<NetworkInfo_tag>> interfaces)
    : CDialog(kMainWindowTemplate, parent), m_interfaces(std::move(interfaces)) {
    m_hIcon = ApplicationIcon();
    m_newRows.setSingleShot(true);
    connect(&m_newRows, &QTimer::timeout, this, &CMainWnd::ShowNewRows);
    m_servicePaneRefresh.setSingleShot(true);
    m_servicePaneRefresh.setInterval(kServicePaneRefreshMs);
    connect(&m_servicePaneRefresh, &QTimer::timeout, this, [this] {
        if (m_stcService) {
            m_stcService->setText(m_strServiceStatus);
        }
    });
    m_countsRefresh.setSingleShot(true);
    m_countsRefresh.setInterval(kCountsRefreshMs);
    connect(&m_countsRefresh, &QTimer::timeout, this, &CMainWnd::ShowCounts);
    m_filterDelay.setSingleShot(true);
    m_filterDelay.setInterval(kFilterDelayMs);
    connect(&m_filterDelay, &QTimer::timeout, this, &CMainWnd::ApplyFilter);
    ConnectMessageMap();
    g_pDeviceSockets = &m_sockets;
    g_pMainWnd = this;
}

CMainWnd::~CMainWnd() {
    if (g_pMainWnd == this) {
        g_pMainWnd = nullptr;
    }
    if (g_pDeviceSockets == &m_sockets) {
        g_pDeviceSockets = nullptr;
    }
}

void CMainWnd::ConnectMessageMap() {
    MapClicked(IDC_BTN_START_SCAN, &CMainWnd::OnStartScan);
    MapClicked(IDC_BTN_STOP_SCAN, &CMainWnd::OnStopScan);
    MapClicked(IDC_BTN_REFRESH, &CMainWnd::OnRefresh);
    MapClicked(IDC_BTN_FIRMWARE_SERVICE, &CMainWnd::OnFirmwareService);
    // Fetched by its id because m_list is still null during construction.
    auto* list = GetDlgItem<CListCtrl>(IDC_LIST_DEVICES);
    connect(list, &CListCtrl::itemDoubleClicked, this, &CMainWnd::OnDblClkDeviceList);
    // Without this policy Qt does not emit customContextMenuRequested.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &CListCtrl::customContextMenuRequested, this, &CMainWnd::OnDeviceListMenu);
}

void CMainWnd::ConnectFilterAndCounts() {
    m_editFilter->setPlaceholderText(tr("筛选 (Ctrl+F)"));
    // The clear button shows only over text, and asking the style for its icon loads every
    // image-format plugin: it is made with the first text, not at start-up.
    connect(
        m_editFilter, &QLineEdit::textChanged, m_editFilter,
        [edit = m_editFilter] { edit->setClearButtonEnabled(true); }, Qt::SingleShotConnection);
    connect(m_editFilter, &QLineEdit::textChanged, &m_filterDelay,
            static_cast<void (QTimer::*)()>(&QTimer::start));
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_editFilter->setFocus(Qt::ShortcutFocusReason);
        m_editFilter->selectAll();
    });
    m_list->SetRowMarks(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMainWnd::ScheduleCounts);
    const QAbstractItemModel* shown = m_list->model();
    connect(shown, &QAbstractItemModel::rowsInserted, this, &CMainWnd::ScheduleCounts);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &CMainWnd::ScheduleCounts);
    connect(shown, &QAbstractItemModel::modelReset, this, &CMainWnd::ScheduleCounts);
}

void CMainWnd::OnDeviceListMenu(const QPoint& position) {
    QMenu menu(this);
    FillDeviceListMenu(menu);
    // For a scroll area the requested position is relative to the viewport, so it is the viewport
    // that maps it to the screen.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void CMainWnd::OnOK() {
    if (m_editFilter->hasFocus()) {
        m_list->setFocus();  // Enter ends the filter, not the program
        return;
    }
    if (m_list->GetSelectedCount() == 1) {
        OnDblClkDeviceList();
        return;
    }
    if (MayEndWhileUpdating()) {
        CDialog::OnOK();
    }
}

void CMainWnd::OnCancel() {
    if (m_editFilter->hasFocus() && !m_editFilter->text().isEmpty()) {
        m_editFilter->clear();  // Esc in the filter box clears it first
        return;
    }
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
    DDX_Control(dx, IDC_EDIT_FILTER, m_editFilter);
    DDX_Control(dx, IDC_STC_SHOWN, m_stcShown);
    DDX_Control(dx, IDC_STC_SELECTED, m_stcSelected);
    DDX_Control(dx, IDC_STC_SILENT, m_stcSilent);
    DDX_Control(dx, IDC_CHK_AUTO_SCAN, m_chkAutoScan);
}

bool CMainWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    AddSystemMenuItems();
    setWindowIcon(m_hIcon);
    // A second copy finds this window by this title.
    SetWindowText(LoadString(IDS_MAIN_TITLE));
    CreateColumns();
    ConnectFilterAndCounts();
    m_plan.LoadKept();
    ApplyPlan();
    m_chkAutoScan->setChecked(RememberedAutoScan());
    connect(m_chkAutoScan, &QCheckBox::toggled, this, &RememberAutoScan);
    if (m_interfaces) {
        m_networks = *m_interfaces;
    } else {
        EnumNetworkInfo(m_networks);
    }
    m_sockets.CreateSockets(m_networks);
    for (const NetworkInfo_tag& network : m_networks) {
        m_interfaceNames.push_back(QString::fromStdString(network.name));
    }
    m_nTimer = startTimer(kScanPeriodMs);
    OnStartScan();
    FitColumnsOnScreen();
    KeepMinimumHeight();
    ShowCounts();
    return true;
}

void CMainWnd::AddSystemMenuItems() {
    QMenu* menu = GetSystemMenu();
    const QString about = LoadString(IDS_ABOUTBOX);
    // Without a system menu or a text for the item, the separator is left out as well.
    if (menu == nullptr || about.isEmpty()) {
        return;
    }
    menu->addSeparator();
    menu->addAction(about)->setData(IDM_ABOUTBOX);
}

void CMainWnd::CreateColumns() {
    LayOutReportColumns(*m_list, kColumns);
    m_list->EnableHeaderSort();
}

// Wide enough to show every column without scrolling, as far as the screen allows.
void CMainWnd::FitColumnsOnScreen() {
    int columns = 0;
    for (const ColumnLayout& layout : kColumns) {
        columns += layout.width;
    }
    // The columns sum to 1200 pixels. With a frame of 1 and a scroll bar of 16 the list needs
    // 1218; if the window is now 900 wide and the list 860, the 40 pixels beside the list are kept
    // and wanted becomes 1258.
    const int list = columns + 2 * m_list->frameWidth() +
                     m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    const int wanted = width() - m_list->width() + list;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // resize takes the size without the frame, so the frame's width comes off the screen's room.
    // With no screen at all, room equals wanted and sets no limit.
    const int frame = std::max(0, frameGeometry().width() - width());
    const int room = screen ? screen->availableGeometry().width() - frame : wanted;
    resize(std::min(wanted, room), height());
}

void CMainWnd::OnSysCommand(unsigned command) {
    // Windows uses the low four bits of a system command itself, so they are masked off: 0x0013
    // compares as 0x0010. IDM_ABOUTBOX must have those bits clear, or it could not match.
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(command);
}

void CMainWnd::OnTimer(int /*timerId*/) {
    m_sockets.ScanStep();
    ++m_nTicksSinceScanStart;
    if (m_nScanTicks == 0 && m_chkAutoScan->isChecked() &&
        m_nTicksSinceScanStart >= kAutoScanPeriodTicks) {
        OnStartScan();
        return;
    }
    if (m_nScanTicks > 0) {
        --m_nScanTicks;
        if (m_nScanTicks == 0) {
            OnStopScan();
            // A whole cycle asked every module three times: who did not answer it is silent.
            m_presence.CycleCompleted();
            m_list->AllMarksChanged();
            ScheduleCounts();
        } else {
            m_stcScan->setText(tr("正在扫描%1").arg(m_nScanTicks));
        }
    }
}

void CMainWnd::OnStartScan() {
    qCDebug(lcUi) << "scan started on" << m_sockets.m_sockets.size() << "socket(s)";
    m_sockets.ScanStart();
    m_nScanTicks = kScanLengthTicks;
    m_nTicksSinceScanStart = 0;
}

void CMainWnd::OnStopScan() {
    qCDebug(lcUi) << "scan ended;" << m_devices.Count() << "module(s) listed";
    m_sockets.ScanStop();
    m_nScanTicks = 0;
    m_stcScan->setText(tr("扫描完成"));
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
    // Stopped first, so that no tick steps the sockets while the base class takes the window down.
    killTimer(m_nTimer);
    CDialog::DestroyWindow();
}

void CMainWnd::AddDevice(const DeviceInfo_tag& device) {
    const int record = m_devices.AddOrUpdate(device);
    NoteAnswer(record >= 0 ? static_cast<size_t>(record) : RecordOf(device), record >= 0);
    if (g_pUpdateDlg != nullptr) {
        g_pUpdateDlg->m_job.OnModuleAnswered(device);  // a module back after its update
    }
    if (record < 0 || m_list == nullptr) {
        return;
    }
    if (record < RecordRows()) {
        m_list->SetItemRow(record, RowOf(static_cast<size_t>(record)));
        return;
    }
    // A new record: its row goes in with the others that arrive within a frame.
    if (!m_newRows.isActive()) {
        m_newRows.start(kNewRowsPaceMs);
    }
}

// A slice of the waiting rows, as many as fit in a few milliseconds, so that the loop keeps
// reading the sockets and drawing while a big plant is listed; the rest follow in the next slice.
// Changed rows do not wait: they are rewritten in place as their answer arrives.
void CMainWnd::ShowNewRows() {
    const size_t first = static_cast<size_t>(RecordRows());
    if (first >= m_devices.Count()) {
        return;
    }
    QElapsedTimer slice;
    slice.start();
    std::vector<CListCtrl::Row> rows;
    size_t record = first;
    while (record < m_devices.Count() &&
           (record % kRowsBetweenClockReads != 0 || slice.nsecsElapsed() < kRowSliceNs)) {
        rows.push_back(RowOf(record++));
    }
    m_list->InsertItems(static_cast<int>(first), std::move(rows));
    m_stcFound->setText(FoundText(record));
    if (record < m_devices.Count()) {
        m_newRows.start(0);  // the backlog of a big burst: straight on, after what else waits
    }
}

bool CMainWnd::RowsWaiting() const {
    return m_list != nullptr && static_cast<size_t>(RecordRows()) < m_devices.Count();
}

int CMainWnd::RecordRows() const {
    return m_list->GetItemCount() - static_cast<int>(m_plannedShownCount);
}

// Cell by cell into one string: a plant of a hundred thousand modules formats a million cells.
CListCtrl::Row CMainWnd::RowOf(size_t record) const {
    const DeviceInfo_tag& device = m_devices[record];
    // The view owns no text: it points into a std::string temporary that lives until the end of
    // the whole Add chain. Add must have taken the characters by then, and a view must not be kept
    // for a later statement.
    const auto latin1 = [](const std::string& text) {
        return QLatin1StringView(text.data(), static_cast<qsizetype>(text.size()));
    };
    ReportListModel::RowBuilder row(kExpectedRowLength);
    row.Add(latin1(std::to_string(record + 1)))
        .Add(NameText(device))
        .Add(latin1(FormatMac(device.mac)))
        .Add(ModelText(device))
        .Add(latin1(FormatVersion(device.version)))
        .Add(latin1(FormatIp(device.ip)))
        .Add(latin1(FormatIp(device.mask)))
        .Add(latin1(FormatIp(device.gateway)))
        .Add(AddressModeText(device))
        .Add(InterfaceName(device.socket));
    // The record's index goes along as the item's data. OnBatchAddress and OnDblClkDeviceList get
    // it back through GetItemData, so they find the right record whatever order the header sort
    // shows.
    return row.Take(record);
}

const QString& CMainWnd::InterfaceName(const CDeviceSocket* socket) const {
    static const QString kNone;
    const std::vector<CDeviceSocket*>& sockets = m_sockets.m_sockets;
    const auto found = std::find(sockets.begin(), sockets.end(), socket);
    // A socket that is not in the list gives the list's size as index. That lies past the last
    // name, as there is one name per socket, and the empty kNone is answered. kNone is static
    // because a reference to it is returned.
    const size_t index = static_cast<size_t>(found - sockets.begin());
    return index < m_interfaceNames.size() ? m_interfaceNames[index] : kNone;
}

void CMainWnd::RemoveAllDevices() {
    m_devices.RemoveAll();
    m_presence.Clear();
    m_addresses.Clear();
    m_list->DeleteAllItems();
    m_plannedShown.assign(m_plannedShown.size(), false);
    m_plannedShownCount = 0;
    ApplyPlan();
}

size_t CMainWnd::RecordOf(const DeviceInfo_tag& device) const {
    return static_cast<size_t>(m_devices.Find(device.socket, device.mac) -
                               m_devices.Records().data());
}

// Every answer counts for presence, a changed one for the addresses too; only rows whose marks
// changed are redrawn.
void CMainWnd::NoteAnswer(size_t record, bool changed) {
    const bool wasSilent = m_presence.Answered(record, QDateTime::currentMSecsSinceEpoch());
    std::vector<size_t> marked;
    if (changed) {
        marked = m_addresses.Update(record, m_devices[record]);
    }
    if (wasSilent || (changed && NotePlanned(record))) {
        marked.push_back(record);
    }
    if (marked.empty() || m_list == nullptr) {
        return;
    }
    for (const size_t item : marked) {
        m_list->MarksChanged(static_cast<int>(item));
    }
    ScheduleCounts();
}

void CMainWnd::ScheduleCounts() {
    if (!m_countsRefresh.isActive()) {
        m_countsRefresh.start();
    }
}

void CMainWnd::ShowCounts() {
    if (m_list == nullptr) {
        return;
    }
    m_stcShown->setText(tr("显示 %1 / %2").arg(m_list->ShownCount()).arg(m_list->GetItemCount()));
    m_stcSelected->setText(tr("已选择:%1").arg(m_list->SelectedRowCount()));
    m_stcSilent->setText(tr("未应答:%1").arg(m_presence.SilentCount()));
    // After a refresh the found count keeps its text until a module is found again.
    if (RecordRows() > 0) {
        m_stcFound->setText(FoundText(static_cast<size_t>(RecordRows())));
    }
}

QString CMainWnd::FoundText(size_t count) const {
    QString text = tr("已发现:%1").arg(count);
    if (m_addresses.ConflictCount() > 0) {
        text += tr("  冲突:%1").arg(m_addresses.ConflictCount());
    }
    if (m_planDifferCount + m_plannedShownCount > 0) {
        text += tr("  不符:%1").arg(m_planDifferCount + m_plannedShownCount);
    }
    return text;
}

void CMainWnd::ApplyPlan() {
    for (size_t row = m_plannedShown.size(); row-- > 0;) {
        ShowPlannedRow(row, false);
    }
    m_planDiffers.assign(m_devices.Count(), false);
    m_planDifferCount = 0;
    m_plannedShown.assign(m_plan.Rows().size(), false);
    std::vector<bool> answered(m_plan.Rows().size(), false);
    for (size_t record = 0; record < m_devices.Count(); ++record) {
        NotePlanned(record);
        const DeviceInfo_tag& device = m_devices[record];
        const int row = m_plan.RowOf(device.mac, InterfaceName(device.socket).toStdString());
        if (row >= 0) {
            answered[static_cast<size_t>(row)] = true;
        }
    }
    for (size_t row = 0; row < answered.size(); ++row) {
        if (!answered[row]) {
            ShowPlannedRow(row, true);
        }
    }
    if (m_list != nullptr) {
        m_list->AllMarksChanged();
        // Without a plan the found pane keeps its own rule (empty until a module is found).
        if (m_stcFound != nullptr && (m_plan.Active() || RecordRows() > 0)) {
            m_stcFound->setText(FoundText(m_devices.Count()));
        }
    }
}

bool CMainWnd::NotePlanned(size_t record) {
    if (!m_plan.Active()) {
        return false;  // ApplyPlan cleared every mark
    }
    if (record >= m_planDiffers.size()) {
        m_planDiffers.resize(record + 1, false);
    }
    const DeviceInfo_tag& device = m_devices[record];
    const std::string interface = InterfaceName(device.socket).toStdString();
    const bool differs = !m_plan.Differences(device, interface).empty();
    if (const int row = m_plan.RowOf(device.mac, interface); row >= 0) {
        ShowPlannedRow(static_cast<size_t>(row), false);  // it answers now
    }
    if (differs == m_planDiffers[record]) {
        return false;
    }
    m_planDiffers[record] = differs;
    m_planDifferCount += differs ? 1 : static_cast<size_t>(-1);
    return true;
}

// Planned rows follow the records' rows, in plan order among themselves.
void CMainWnd::ShowPlannedRow(size_t row, bool shown) {
    if (row >= m_plannedShown.size() || m_plannedShown[row] == shown || m_list == nullptr) {
        return;
    }
    int position = RecordRows();
    for (size_t earlier = 0; earlier < row; ++earlier) {
        position += m_plannedShown[earlier] ? 1 : 0;
    }
    if (shown) {
        std::vector<CListCtrl::Row> rows;
        rows.push_back(PlannedRowOf(row));
        m_list->InsertItems(position, std::move(rows));
        ++m_plannedShownCount;
    } else {
        m_list->DeleteItem(position);
        --m_plannedShownCount;
    }
    m_plannedShown[row] = shown;
    ScheduleCounts();
}

CListCtrl::Row CMainWnd::PlannedRowOf(size_t row) const {
    const PlantRow& planned = m_plan.Rows()[row];
    const auto text = [](const std::string& utf8) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    };
    const bool dhcp = planned.ipMode == 0;
    const QString texts[] = {
        QString(),
        text(planned.name.value_or("")),
        QString::fromStdString(FormatMac(planned.mac)),
        text(planned.model),
        QString(),
        dhcp ? QString() : QString::fromStdString(FormatIp(planned.ip)),
        dhcp ? QString() : QString::fromStdString(FormatIp(planned.mask)),
        dhcp ? QString() : QString::fromStdString(FormatIp(planned.gateway)),
        dhcp ? QCoreApplication::translate("DeviceRowText", "自动获取")
             : QCoreApplication::translate("DeviceRowText", "静态设置"),
        text(planned.interface),
    };
    return ReportListModel::MakeRow(texts, kPlannedRow | row);
}

void CMainWnd::ApplyFilter() {
    m_filterDelay.stop();
    m_list->SetFilterText(m_editFilter->text().trimmed());
    ShowCounts();
}

QString CMainWnd::InterfaceNameOfIndex(uint32_t ifIndex) const {
    for (size_t i = 0; i < m_networks.size(); ++i) {
        if (m_networks[i].ifIndex == ifIndex && i < m_interfaceNames.size()) {
            return m_interfaceNames[i];
        }
    }
    return {};
}

const NetworkInfo_tag* CMainWnd::NetworkOf(const CDeviceSocket* socket) const {
    const std::vector<CDeviceSocket*>& sockets = m_sockets.m_sockets;
    const auto found = std::find(sockets.begin(), sockets.end(), socket);
    const size_t index = static_cast<size_t>(found - sockets.begin());
    return index < m_networks.size() ? &m_networks[index] : nullptr;
}

// Its web page cannot be reached from this interface without a router in between.
bool CMainWnd::OutsideInterfaceSubnet(const DeviceInfo_tag& device) const {
    const NetworkInfo_tag* network = NetworkOf(device.socket);
    return network != nullptr && network->mask != 0 &&
           (device.ip & network->mask) != (network->ip & network->mask);
}

QColor CMainWnd::TextColor(uintptr_t record) const {
    if ((record & kPlannedRow) != 0) {
        return kSilentColor;  // planned, and nothing answers for it
    }
    if (record >= m_devices.Count()) {
        return {};
    }
    if (m_presence.Silent(record)) {
        return kSilentColor;
    }
    if (m_addresses.InConflict(record)) {
        return kConflictColor;
    }
    if (record < m_planDiffers.size() && m_planDiffers[record]) {
        return kPlanDriftColor;
    }
    return OutsideInterfaceSubnet(m_devices[record]) ? kOutsideSubnetColor : QColor();
}

QString CMainWnd::ToolTip(uintptr_t record) const {
    if ((record & kPlannedRow) != 0) {
        return tr("与计划不符：%1").arg(tr("未找到此模块"));
    }
    if (record >= m_devices.Count()) {
        return {};
    }
    QStringList lines;
    if (record < m_planDiffers.size() && m_planDiffers[record]) {
        const DeviceInfo_tag& device = m_devices[record];
        lines.append(tr("与计划不符：%1")
                         .arg(PlanDifferenceText(m_plan.Differences(
                             device, InterfaceName(device.socket).toStdString()))));
    }
    const std::vector<size_t> partners = m_addresses.ConflictPartners(record, kPartnersNamed + 1);
    if (!partners.empty()) {
        QStringList macs;
        for (size_t i = 0; i < std::min(partners.size(), kPartnersNamed); ++i) {
            macs.append(QString::fromStdString(FormatMac(m_devices[partners[i]].mac)));
        }
        if (partners.size() > kPartnersNamed) {
            macs.append(tr("…"));
        }
        lines.append(tr("IP地址冲突：与 %1 相同").arg(macs.join(tr("、"))));
    }
    const DeviceInfo_tag& device = m_devices[record];
    const QString update = UpdateTooltipLine(
        device, g_pFirmwareImage,
        {.reinstall = g_pUpdateDlg != nullptr && g_pUpdateDlg->m_campaign.reinstall});
    if (!update.isEmpty()) {
        lines.append(update);
    }
    if (OutsideInterfaceSubnet(device)) {
        lines.append(
            tr("不在接口 %1 的网段内，网页可能无法打开").arg(InterfaceName(device.socket)));
    }
    if (m_presence.Silent(record)) {
        lines.append(tr("未应答，最后应答时间：%1")
                         .arg(QDateTime::fromMSecsSinceEpoch(m_presence.LastAnswer(record))
                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    return lines.join(u'\n');
}

int CMainWnd::StatusPanesTop() const {
    return m_stcService->mapToGlobal(QPoint(0, 0)).y();
}

void CMainWnd::FillDeviceListMenu(QMenu& menu) {
    const bool selected = m_list->GetSelectedCount() > 0;
    QAction* copy = menu.addAction(tr("复制"), m_list, &CListCtrl::CopySelection);
    copy->setEnabled(selected);
    menu.addAction(tr("导出列表…"), this, &CMainWnd::OnExportList)
        ->setEnabled(m_list->GetItemCount() > 0);
    menu.addAction(tr("批量设置地址…"), this, &CMainWnd::OnBatchAddress)->setEnabled(selected);
    menu.addAction(tr("导入计划…"), this, &CMainWnd::OnImportPlan);
    menu.addAction(tr("清除计划"), this, &CMainWnd::OnClearPlan)->setEnabled(m_plan.Active());
    AddUpdateSelectedItem(menu, *this);
    // The report window, once closed, comes back from here.
    QAction* report = menu.addAction(tr("升级报告…"), this, [] {
        if (g_pUpdateDlg != nullptr && g_pUpdateDlg->m_reportWnd) {
            g_pUpdateDlg->m_reportWnd->show();
            g_pUpdateDlg->m_reportWnd->raise();
        }
    });
    report->setEnabled(g_pUpdateDlg != nullptr && g_pUpdateDlg->m_reportWnd &&
                       g_pUpdateDlg->m_reportWnd->List()->GetItemCount() > 0);
    menu.addSeparator();
    AddLanguageMenu(menu, *this);
}

void CMainWnd::OnExportList() {
    ExportShownRows(*m_list, tr("导出列表"), tr("设备列表"));
}

void CMainWnd::OnImportPlan() {
    const QString path = ChoosePlantPath();
    if (path.isEmpty()) {
        return;
    }
    PlantImport plant;
    QString problem;
    const auto interfaceName = [this](const DeviceInfo_tag& device) {
        return InterfaceName(device.socket).toStdString();
    };
    if (!LoadPlantImport(path, m_devices, interfaceName, plant, problem)) {
        AfxMessageBox(problem);
        return;
    }
    if (!m_plan.Keep(plant.fileBytes, plant.rows)) {
        AfxMessageBox(
            tr("无法保存计划 %1，下次启动时不再标记与计划不符的设备").arg(CKeptPlan::KeptPath()));
    }
    ApplyPlan();
    CPlantDlg dialog(std::move(plant));
    dialog.SetHistory(&m_history);
    dialog.SetVerification(
        &m_devices, [this] { OnStartScan(); }, [this] { return m_nScanTicks > 0; });
    dialog.DoModal();
}

void CMainWnd::OnClearPlan() {
    m_plan.Clear();
    ApplyPlan();
}

void CMainWnd::OnBatchAddress() {
    std::vector<BatchModule> modules;
    for (const int item : m_list->GetSelectedRows()) {
        const uintptr_t record = m_list->GetItemData(item);
        if (record >= m_devices.Count()) {
            continue;  // a planned module that did not answer
        }
        const DeviceInfo_tag& device = m_devices[static_cast<size_t>(record)];
        modules.push_back({device, InterfaceName(device.socket)});
    }
    if (modules.empty()) {
        return;
    }
    CBatchAddressDlg dialog(std::move(modules), {&m_devices, &m_addresses});
    dialog.SetHistory(&m_history);
    dialog.DoModal();
}

void CMainWnd::ShowServiceStatus(std::string_view utf8Line) {
    m_strServiceStatus = ::ServiceStatusText(utf8Line);
    if (!m_servicePaneRefresh.isActive()) {
        m_servicePaneRefresh.start();
    }
}

// One dialog for the program's life, so that it keeps the chosen path and info between openings.
void CMainWnd::OnFirmwareService() {
    if (g_pUpdateDlg == nullptr) {
        g_pUpdateDlg = new CUpdateDlg(this);
    }
    g_pUpdateDlg->DoModal();
}

// Acts on the selection, not on the row under the pointer.
void CMainWnd::OnDblClkDeviceList() {
    if (m_list->GetSelectedCount() != 1) {
        return;
    }
    const uintptr_t record = m_list->GetItemData(m_list->GetSelectedRows().front());
    if (record >= m_devices.Count()) {
        return;  // a planned module that did not answer: nothing to set
    }
    const DeviceInfo_tag& device = m_devices[static_cast<size_t>(record)];
    CDeviceDlg dialog(&device);
    dialog.SetHistory(&m_history, InterfaceName(device.socket));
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
    // Until the window system has added a frame, both heights are equal and frame is 0, so the
    // resize and move handlers compute this again. With a frame of 31 pixels the client minimum is
    // 169.
    const int frame = std::max(0, frameGeometry().height() - height());
    const int client = std::max(0, kMinimumWindowHeight - frame);
    // Setting the minimum can resize the window and lead back here through resizeEvent; an
    // unchanged value ends that round.
    if (minimumHeight() != client) {
        setMinimumHeight(client);
    }
}
