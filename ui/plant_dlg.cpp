#include "ui/plant_dlg.h"

#include <QCheckBox>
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

// The module a step sends to: a change's own, or a missing module's replacement when chosen.
int TargetOf(const PlantStep& step, bool replace) {
    if (step.action == PlantAction::kChange) {
        return step.module;
    }
    return replace && step.action == PlantAction::kMissing ? step.replacement : -1;
}

QString MacText(const PlantModule& module) {
    return QString::fromStdString(FormatMac(module.mac));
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
    auto* replace = GetDlgItem<QCheckBox>(IDC_PLANT_REPLACE);
    const bool anyReplacement =
        std::any_of(m_plant.plan.steps.begin(), m_plant.plan.steps.end(),
                    [](const PlantStep& step) { return step.replacement >= 0; });
    replace->setEnabled(m_plant.plan.Sound() && anyReplacement);
    connect(replace, &QCheckBox::toggled, this, &CPlantDlg::ShowReplacements);
    return true;
}

void CPlantDlg::ShowReplacements(bool replace) {
    m_replace = replace;
    for (size_t s = 0; s < m_plant.plan.steps.size(); ++s) {
        if (m_plant.plan.steps[s].replacement >= 0) {
            m_list->SetItemText(RowOfStep(s), kAction,
                                replace ? tr("替换") : ActionText(PlantAction::kMissing));
        }
    }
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
        if (step.replacement >= 0) {
            const PlantModule& fresh = m_plant.modules[static_cast<size_t>(step.replacement)];
            texts[kCurrent] = tr("可由 %1 替换：%2").arg(MacText(fresh), ModuleText(fresh));
        }
        texts[kAction] = ActionText(step.action);
        rows.push_back(ReportListModel::MakeRow(texts, s));
    }
    m_list->DeleteAllItems();
    m_list->InsertItems(0, std::move(rows));
}

// What the plan says of a missing module's replacement: the pair, or why none was chosen.
void CPlantDlg::ReplacementLines(const PlantStep& step, QStringList& lines) const {
    if (step.row < 0 || (step.replacement < 0 && step.replacementCandidates.empty())) {
        return;
    }
    const PlantRow& row = m_plant.rows[static_cast<size_t>(step.row)];
    const QString missing = QString::fromStdString(FormatMac(row.mac));
    if (step.replacement >= 0) {
        lines << tr("第 %1 行：%2 缺失，可由 %3 替换")
                     .arg(row.line)
                     .arg(missing, MacText(m_plant.modules[static_cast<size_t>(step.replacement)]));
        return;
    }
    QStringList macs;
    for (const int m : step.replacementCandidates) {
        macs << MacText(m_plant.modules[static_cast<size_t>(m)]);
    }
    lines << (macs.size() == 1 ? tr("第 %1 行：%2 缺失，%3 也可替换另一缺失的模块，未自动选择")
                                     .arg(row.line)
                                     .arg(missing, macs.first())
                               : tr("第 %1 行：%2 缺失，%3 个同型号的模块可替换（%4），未自动选择")
                                     .arg(row.line)
                                     .arg(missing)
                                     .arg(macs.size())
                                     .arg(macs.join(tr("、"))));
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
            ReplacementLines(step, lines);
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
    GetDlgItem<QCheckBox>(IDC_PLANT_REPLACE)->setEnabled(false);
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
        const int target = TargetOf(step, m_replace);
        if (target < 0) {
            continue;
        }
        const DeviceInfo_tag& found = m_plant.records[static_cast<size_t>(target)];
        const DeviceInfo_tag sent = CommandRecord(found, step.settings);
        if (found.socket != nullptr) {
            found.socket->SendSetNetwork(sent);
        }
        if (m_history != nullptr) {
            m_history->Write(SetNetworkEntry(
                found, sent, m_plant.modules[static_cast<size_t>(target)].interface));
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
        const auto target = static_cast<size_t>(TargetOf(step, m_replace));
        const DeviceInfo_tag& found = m_plant.records[target];
        const PlantModule& module = m_plant.modules[target];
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
