#include "ui/batch_address_dlg.h"

#include "platform/net/socket_api.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/list_control.h"
#include "platform/dialog/message_box.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/device_table.h"
#include "protocol/listed_addresses.h"
#include "protocol/set_network_entry.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "ui/column_layout.h"
#include "ui/device_row_text.h"

namespace {
enum PlanColumn { kMac, kInterface, kCurrentIp, kNewIp, kNewName };

constexpr ColumnLayout kPlanColumns[] = {
    {QT_TRANSLATE_NOOP("ReportColumns", "模块MAC"), 150, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "接口"), 70, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "当前IP地址"), 110, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "新IP地址"), 110, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "新模块名"), 130, LVCFMT_CENTER},
};

constexpr uint32_t kMaxFirstNumber = 99999999;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

CBatchAddressDlg::CBatchAddressDlg(std::vector<BatchModule> modules, ListedModules listed,
                                   QWidget* parent)
    : CDialog(kBatchAddressTemplate, parent), m_modules(std::move(modules)), m_listed(listed) {}

void CBatchAddressDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_BATCH_RADIO_DHCP, m_nAddressMode);
    DDX_IPAddress(dx, IDC_BATCH_FIRST_IP, m_dwFirstIp);
    DDX_IPAddress(dx, IDC_BATCH_SUBNET_MASK, m_dwMask);
    DDX_IPAddress(dx, IDC_BATCH_GATEWAY, m_dwGateway);
    DDX_Text(dx, IDC_BATCH_NAME_TEMPLATE, m_strNameTemplate);
    DDX_Text(dx, IDC_BATCH_FIRST_NUMBER, m_strFirstNumber);
    DDX_Control(dx, IDC_BATCH_LIST, m_list);
    DDX_Control(dx, IDC_BATCH_SUMMARY, m_stcSummary);
}

bool CBatchAddressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The first module's own settings are where most batches start.
    if (!m_modules.empty()) {
        const DeviceInfo_tag& first = m_modules.front().device;
        m_dwFirstIp = htonl(first.ip);
        m_dwMask = htonl(first.mask);
        m_dwGateway = htonl(first.gateway);
    }
    LayOutReportColumns(*m_list, kPlanColumns);
    m_list->SetRowMarks(this);
    GetDlgItem<QLineEdit>(IDC_BATCH_NAME_TEMPLATE)->setPlaceholderText(QStringLiteral("Press_{n}"));
    UpdateData(false);
    ConnectFieldChanges();
    ShowPlan();
    return true;
}

void CBatchAddressDlg::ConnectFieldChanges() {
    for (const int id : {IDC_BATCH_FIRST_IP, IDC_BATCH_SUBNET_MASK, IDC_BATCH_GATEWAY}) {
        connect(GetDlgItem<CIPAddressCtrl>(id), &CIPAddressCtrl::addressChanged, this,
                &CBatchAddressDlg::ShowPlan);
    }
    for (const int id : {IDC_BATCH_NAME_TEMPLATE, IDC_BATCH_FIRST_NUMBER}) {
        connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textChanged, this,
                &CBatchAddressDlg::ShowPlan);
    }
    for (const int id : {IDC_BATCH_RADIO_DHCP, IDC_BATCH_RADIO_STATIC}) {
        connect(GetDlgItem<QRadioButton>(id), &QRadioButton::toggled, this,
                &CBatchAddressDlg::ShowPlan);
    }
}

BatchAddressRequest CBatchAddressDlg::Request() {
    UpdateData(true);
    BatchAddressRequest request;
    request.dhcp = m_nAddressMode == 0;
    request.firstIp = m_dwFirstIp;
    request.mask = m_dwMask;
    request.gateway = m_dwGateway;
    request.nameTemplate = m_strNameTemplate.toStdString();
    bool ok = false;
    const uint32_t first = m_strFirstNumber.trimmed().toUInt(&ok);
    m_bFirstNumberValid = ok && first <= kMaxFirstNumber;
    request.firstNumber = m_bFirstNumberValid ? first : 0;
    return request;
}

BatchAddressPlan CBatchAddressDlg::Plan() {
    const BatchAddressRequest request = Request();
    if (!m_bFirstNumberValid && !request.nameTemplate.empty()) {
        BatchAddressPlan refused;
        refused.fault = tr("起始编号须为 0 至 %1 之间的整数").arg(kMaxFirstNumber).toStdString();
        return refused;
    }
    std::vector<std::string> names;
    for (const BatchModule& module : m_modules) {
        names.push_back(NameText(module.device).toStdString());
    }
    return PlanBatchAddresses(request, names);
}

void CBatchAddressDlg::ShowPlan() {
    if (m_list == nullptr) {
        return;
    }
    const BatchAddressPlan plan = Plan();
    const bool dhcp = m_nAddressMode == 0;
    std::vector<CListCtrl::Row> rows;
    m_usedBy.assign(m_modules.size(), QString());
    size_t used = 0;
    for (size_t i = 0; i < m_modules.size(); ++i) {
        const DeviceInfo_tag& device = m_modules[i].device;
        QString texts[std::size(kPlanColumns)];
        texts[kMac] = MacText(device);
        texts[kInterface] = m_modules[i].interfaceName;
        texts[kCurrentIp] = AddressText(device.ip);
        if (i < plan.assignments.size()) {
            const BatchAssignment& assignment = plan.assignments[i];
            texts[kNewIp] = dhcp ? tr("自动获取") : AddressText(htonl(assignment.ip));
            texts[kNewName] = FromUtf8(assignment.name);
            if (!dhcp) {
                m_usedBy[i] = OtherUserOf(device.socket, assignment.ip);
                used += m_usedBy[i].isEmpty() ? 0 : 1;
            }
        }
        rows.push_back(ReportListModel::MakeRow(texts, i));
    }
    m_list->DeleteAllItems();
    m_list->InsertItems(0, std::move(rows));
    QString summary = tr("共 %1 个模块").arg(m_modules.size());
    if (used > 0) {
        summary += tr("，%1 个新地址已被其他模块使用").arg(used);
    }
    m_stcSummary->setText(plan.fault.empty() ? summary : FromUtf8(plan.fault));
    // Nothing to send until the preview shows what each module gets.
    GetDlgItem<QPushButton>(IDOK)->setEnabled(!plan.assignments.empty());
}

QString CBatchAddressDlg::OtherUserOf(const CDeviceSocket* socket, uint32_t hostOrderIp) const {
    if (m_listed.records == nullptr || m_listed.addresses == nullptr) {
        return {};
    }
    // The batch's own modules leave their addresses; a module seen on two interfaces is one.
    const std::array<uint8_t, 6> none{};
    for (const size_t record :
         m_listed.addresses->UsersOf(socket, htonl(hostOrderIp), none, m_modules.size() + 1)) {
        const DeviceInfo_tag& user = (*m_listed.records)[record];
        const bool inBatch = std::any_of(m_modules.begin(), m_modules.end(),
                                         [&](const auto& m) { return m.device.mac == user.mac; });
        if (!inBatch) {
            return MacText(user);
        }
    }
    return {};
}

QColor CBatchAddressDlg::TextColor(uintptr_t row) const {
    return row < m_usedBy.size() && !m_usedBy[row].isEmpty() ? QColor(0xD0, 0x00, 0x00) : QColor();
}

QString CBatchAddressDlg::ToolTip(uintptr_t row) const {
    return row < m_usedBy.size() && !m_usedBy[row].isEmpty()
               ? tr("IP地址冲突：与 %1 相同").arg(m_usedBy[row])
               : QString();
}

void CBatchAddressDlg::OnOK() {
    const BatchAddressPlan plan = Plan();
    if (!plan.fault.empty()) {
        AfxMessageBox(FromUtf8(plan.fault));
        return;
    }
    const BatchAddressRequest request = Request();
    for (size_t i = 0; i < m_modules.size(); ++i) {
        const DeviceInfo_tag& device = m_modules[i].device;
        if (device.socket != nullptr) {
            const DeviceInfo_tag sent = SetNetworkRecord(device, request, plan.assignments[i]);
            device.socket->SendSetNetwork(sent);
            if (m_history != nullptr) {
                m_history->Write(
                    SetNetworkEntry(device, sent, m_modules[i].interfaceName.toStdString()));
            }
        }
    }
    EndDialog(IDOK);
}
