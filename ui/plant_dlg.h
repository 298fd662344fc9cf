#pragma once

#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "history/history_writer.h"
#include "platform/dialog/dialog.h"
#include "protocol/codec/device_info.h"
#include "protocol/device_table.h"
#include "protocol/plant/plant_plan.h"

class CListCtrl;
class QLabel;

// A plant file against the list: the rows, the scan's records (module i is record i, as the
// planner saw it) and the plan.
struct PlantImport {
    std::vector<PlantRow> rows;
    std::string fileBytes;  // the file as read, which the window keeps
    std::vector<DeviceInfo_tag> records;
    std::vector<PlantModule> modules;
    PlantPlan plan;
};

// "导入计划…": one row per module with what it is, what the file plans (the changed fields
// marked) and the action (不变/修改/缺失/未列出), the rows that change first; the plan's refusals,
// or its warnings, below. "确定" sends the changes only, each through
// the socket its module answered on, starts a scan and keeps the dialog open: each sent row then
// shows "已生效" once the module shows its plan, or "未生效" when the scan ends without it.
// "取消" sends nothing. A refused plan cannot be sent. A missing module's replacement (the one
// unlisted module of its model where it answered) is shown beside it; "替换缺失的模块", off until
// chosen, sends the replacement the missing module's row too.
class CPlantDlg : public CDialog {
    Q_OBJECT
public:
    explicit CPlantDlg(PlantImport plant, QWidget* parent = nullptr);

    void SetHistory(IHistoryWriter* history) { m_history = history; }
    // Where the verification looks: the main window's records, its scan start and whether it
    // scans.
    void SetVerification(const CDeviceTable* devices, std::function<void()> startScan,
                         std::function<bool()> scanning);

    bool OnInitDialog() override;

    CListCtrl* m_list = nullptr;
    QLabel* m_stcSummary = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void ShowRows();
    void ShowReplacements(bool replace);
    int RowOfStep(size_t step) const;  // the list is not sorted: rows keep the order shown
    void ShowSummary();
    void ReplacementLines(const PlantStep& step, QStringList& lines) const;
    void SendChanges();
    void Verify();

    PlantImport m_plant;
    IHistoryWriter* m_history = nullptr;
    const CDeviceTable* m_devices = nullptr;
    std::function<void()> m_startScan;
    std::function<bool()> m_scanning;
    bool m_replace = false;
    std::vector<size_t> m_shownSteps;  // per row of the list, its step
    std::vector<size_t> m_sent;        // the steps sent, waiting to show their plan
    QTimer m_verify;
};
