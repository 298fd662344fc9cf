#include "ui/plant_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <bit>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/list_control.h"
#include "platform/net/socket_api.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/plant/plant_records.h"
#include "protocol/set_network_entry.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "ui/column_layout.h"
#include "ui/lower_layer_texts.h"

namespace {

enum PlantColumn { kMac, kInterface, kCurrent, kPlanned, kAction };

constexpr ColumnLayout kColumns[] = {
    {QT_TRANSLATE_NOOP("ReportColumns", "模块MAC"), 140, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "接口"), 60, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "当前"), 420, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "计划"), 420, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "操作"), 70, LVCFMT_CENTER},
};

constexpr int kVerifyMs = 200;
constexpr size_t kRefusalsShown = 4;

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Ip(uint32_t address) {
    return QString::fromStdString(FormatIp(address));
}

// "/24" for a contiguous mask, else " 255.0.255.0" as it is.
QString MaskText(uint32_t mask) {
    const uint32_t host = ntohl(mask);
    const uint32_t hostBits = ~host;
    if ((hostBits & (hostBits + 1)) != 0) {
        return u' ' + Ip(mask);
    }
    return QStringLiteral("/%1").arg(32 - std::popcount(hostBits));
}

// A field the plan changes, marked so that it stands out of the row.
QString Marked(const QString& text, bool changed) {
    return changed ? QCoreApplication::translate("CPlantDlg", "【%1】").arg(text) : text;
}

using ChangedFields = std::array<bool, 5>;  // by PlantField

ChangedFields FieldsOf(const std::vector<PlantChange>& changes) {
    ChangedFields fields{};
    for (const PlantChange& change : changes) {
        fields[static_cast<size_t>(change.field)] = true;
    }
    return fields;
}

// "Press_1，静态设置 10.0.0.5/24，网关 10.0.0.1", or "Press_1，自动获取"; the changed fields
// marked.
QString SettingsText(const std::string& name, uint8_t ipMode, uint32_t ip, uint32_t mask,
                     uint32_t gateway, const ChangedFields& changed = {}) {
    const auto is = [&](PlantField field) { return changed[static_cast<size_t>(field)]; };
    const QString prefix =
        Marked(Utf8(name), is(PlantField::kName)) + QCoreApplication::translate("CPlantDlg", "，");
    if (ipMode == 0) {
        return prefix + Marked(QCoreApplication::translate("CPlantDlg", "自动获取"),
                               is(PlantField::kIpMode));
    }
    return prefix + QCoreApplication::translate("CPlantDlg", "%1 %2%3，网关 %4")
                        .arg(Marked(QCoreApplication::translate("CPlantDlg", "静态设置"),
                                    is(PlantField::kIpMode)),
                             Marked(Ip(ip), is(PlantField::kIp)),
                             Marked(MaskText(mask), is(PlantField::kMask)),
                             Marked(Ip(gateway), is(PlantField::kGateway)));
}

QString ModuleText(const PlantModule& module) {
    return SettingsText(module.name, module.ipMode, module.ip, module.mask, module.gateway);
}

// "10.0.0.0/24": the subnet of the address under the mask.
QString SubnetText(uint32_t ip, uint32_t mask) {
    return Ip(ip & mask) + MaskText(mask);
}

QString ActionText(PlantAction action) {
    switch (action) {
        case PlantAction::kUnchanged:
            return QCoreApplication::translate("CPlantDlg", "不变");
        case PlantAction::kChange:
            return QCoreApplication::translate("CPlantDlg", "修改");
        case PlantAction::kMissing:
            return QCoreApplication::translate("CPlantDlg", "缺失");
        case PlantAction::kUnlisted:
            break;
    }
    return QCoreApplication::translate("CPlantDlg", "未列出");
}

}  // namespace

CPlantDlg::CPlantDlg(PlantImport plant, QWidget* parent)
    : CDialog(kPlantTemplate, parent), m_plant(std::move(plant)) {
    m_verify.setInterval(kVerifyMs);
    connect(&m_verify, &QTimer::timeout, this, &CPlantDlg::Verify);
}

void CPlantDlg::SetVerification(const CDeviceTable* devices, std::function<void()> startScan,
                                std::function<bool()> scanning) {
    m_devices = devices;
    m_startScan = std::move(startScan);
    m_scanning = std::move(scanning);
}

void CPlantDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PLANT_LIST, m_list);
    DDX_Control(dx, IDC_PLANT_SUMMARY, m_stcSummary);
}

bool CPlantDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LayOutReportColumns(*m_list, kColumns);
    m_stcSummary->setWordWrap(true);
    ShowRows();
    WidenToShowColumns(*this, *m_list);
    ShowSummary();
    GetDlgItem<QPushButton>(IDOK)->setEnabled(m_plant.plan.Sound() && !m_plant.plan.Matches());
    return true;
}

// The rows that change first, so that what will be sent is seen without scrolling; then the
// others in the plan's order.
void CPlantDlg::ShowRows() {
    m_shownSteps.clear();
    for (const bool changes : {true, false}) {
        for (size_t s = 0; s < m_plant.plan.steps.size(); ++s) {
            if ((m_plant.plan.steps[s].action == PlantAction::kChange) == changes) {
                m_shownSteps.push_back(s);
            }
        }
    }
    std::vector<CListCtrl::Row> rows;
    for (const size_t s : m_shownSteps) {
        const PlantStep& step = m_plant.plan.steps[s];
        QString texts[std::size(kColumns)];
        if (step.module >= 0) {
            const PlantModule& module = m_plant.modules[static_cast<size_t>(step.module)];
            texts[kMac] = QString::fromStdString(FormatMac(module.mac));
            texts[kInterface] = Utf8(module.interface);
            texts[kCurrent] = ModuleText(module);
        }
        if (step.row >= 0) {
            const PlantRow& row = m_plant.rows[static_cast<size_t>(step.row)];
            texts[kMac] = QString::fromStdString(FormatMac(row.mac));
            texts[kInterface] =
                texts[kInterface].isEmpty() ? Utf8(row.interface) : texts[kInterface];
            const std::string name =
                step.module >= 0
                    ? row.name.value_or(m_plant.modules[static_cast<size_t>(step.module)].name)
                    : row.name.value_or("");
            texts[kPlanned] = SettingsText(name, row.ipMode, row.ip, row.mask, row.gateway,
                                           FieldsOf(step.changes));
        }
        texts[kAction] = ActionText(step.action);
        rows.push_back(ReportListModel::MakeRow(texts, s));
    }
    m_list->DeleteAllItems();
    m_list->InsertItems(0, std::move(rows));
}

int CPlantDlg::RowOfStep(size_t step) const {
    const auto found = std::find(m_shownSteps.begin(), m_shownSteps.end(), step);
    return static_cast<int>(found - m_shownSteps.begin());
}

void CPlantDlg::ShowSummary() {
    const PlantPlan& plan = m_plant.plan;
    QStringList lines;
    if (!plan.Sound()) {
        lines << tr("计划有 %1 处错误，不能执行：").arg(plan.refusals.size());
        for (size_t i = 0; i < plan.refusals.size() && i < kRefusalsShown; ++i) {
            const PlantRefusal& refusal = plan.refusals[i];
            lines << tr("第 %1 行：%2").arg(refusal.line).arg(Utf8(PlantRefusalTextShown(refusal)));
        }
        if (plan.refusals.size() > kRefusalsShown) {
            lines << tr("……");
        }
    } else {
        int counts[4] = {};
        for (const PlantStep& step : plan.steps) {
            ++counts[static_cast<int>(step.action)];
        }
        lines << tr("不变 %1，修改 %2，缺失 %3，未列出 %4")
                     .arg(counts[0])
                     .arg(counts[1])
                     .arg(counts[2])
                     .arg(counts[3]);
        std::vector<std::pair<int, QString>> warnings;  // by line
        for (const PlantStep& step : plan.steps) {
            if (step.gatewayOutsideSubnet) {
                const PlantRow& row = m_plant.rows[static_cast<size_t>(step.row)];
                warnings.emplace_back(
                    row.line, tr("模块 %1 的默认网关 %2 不在子网 %3 内")
                                  .arg(QString::fromStdString(FormatMac(row.mac)), Ip(row.gateway),
                                       SubnetText(row.ip, row.mask)));
            }
        }
        for (const PlantRefusal& warning : plan.warnings) {
            warnings.emplace_back(warning.line, Utf8(PlantWarningTextChinese(warning)));
        }
        std::stable_sort(warnings.begin(), warnings.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [line, text] : warnings) {
            lines << tr("第 %1 行：%2").arg(line).arg(text);
        }
    }
    m_stcSummary->setText(lines.join(u'\n'));
}

void CPlantDlg::OnOK() {
    if (!m_plant.plan.Sound() || !m_sent.empty()) {
        return;
    }
    SendChanges();
    GetDlgItem<QPushButton>(IDOK)->setEnabled(false);
    GetDlgItem<QPushButton>(IDCANCEL)->setText(tr("关闭"));
    m_stcSummary->setText(tr("已发送 %1 个模块的设置，正在扫描验证…").arg(m_sent.size()));
    if (m_startScan) {
        m_startScan();
    }
    m_verify.start();
}

void CPlantDlg::SendChanges() {
    for (size_t s = 0; s < m_plant.plan.steps.size(); ++s) {
        const PlantStep& step = m_plant.plan.steps[s];
        if (step.action != PlantAction::kChange) {
            continue;
        }
        const DeviceInfo_tag& found = m_plant.records[static_cast<size_t>(step.module)];
        const DeviceInfo_tag sent = CommandRecord(found, step.settings);
        if (found.socket != nullptr) {
            found.socket->SendSetNetwork(sent);
        }
        if (m_history != nullptr) {
            m_history->Write(SetNetworkEntry(
                found, sent, m_plant.modules[static_cast<size_t>(step.module)].interface));
        }
        m_list->SetItemText(RowOfStep(s), kAction, tr("已发送"));
        m_sent.push_back(s);
    }
}

void CPlantDlg::Verify() {
    const bool ended = !m_scanning || !m_scanning();
    size_t settled = 0;
    for (const size_t s : m_sent) {
        const PlantStep& step = m_plant.plan.steps[s];
        const DeviceInfo_tag& found = m_plant.records[static_cast<size_t>(step.module)];
        const PlantModule& module = m_plant.modules[static_cast<size_t>(step.module)];
        const DeviceInfo_tag* now =
            m_devices != nullptr ? m_devices->Find(found.socket, found.mac) : nullptr;
        const PlantModule shown = PlantModuleOf(now != nullptr ? *now : found, module.interface);
        const bool shows = PlantChanges(m_plant.rows[static_cast<size_t>(step.row)], shown).empty();
        const int row = RowOfStep(s);
        m_list->SetItemText(row, kCurrent, ModuleText(shown));
        if (shows) {
            m_list->SetItemText(row, kAction, tr("已生效"));
            ++settled;
        } else if (ended) {
            m_list->SetItemText(row, kAction, tr("未生效"));
        }
    }
    if (settled == m_sent.size() || ended) {
        m_verify.stop();
        m_stcSummary->setText(tr("已生效 %1，未生效 %2").arg(settled).arg(m_sent.size() - settled));
    }
}
