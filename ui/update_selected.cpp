#include "ui/update_selected.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "platform/dialog/list_control.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"

void AddUpdateSelectedItem(QMenu& menu, CMainWnd& window) {
    QAction* item =
        menu.addAction(QCoreApplication::translate("UpdateSelected", "更新所选设备固件"));
    item->setEnabled(g_pFirmwareImage != nullptr && g_pUpdateService != nullptr &&
                     g_pUpdateDlg != nullptr && window.m_list->GetSelectedCount() > 0);
    if (g_pUpdateService == nullptr) {
        // A greyed item says why it is grey.
        item->setToolTip(QCoreApplication::translate("UpdateSelected", "请先启动固件更新服务"));
        menu.setToolTipsVisible(true);
    }
    QObject::connect(item, &QAction::triggered, &window,
                     [&window] { UpdateSelectedDevices(window); });
}

void UpdateSelectedDevices(CMainWnd& window) {
    if (g_pUpdateService == nullptr || g_pUpdateDlg == nullptr) {
        return;
    }
    // The update dialog's campaign settings; each module by update-one, whatever its model.
    auto rules = g_pUpdateDlg->CampaignRulesShown();
    if (!rules || g_pDeviceSockets == nullptr) {
        return;
    }
    std::vector<DeviceInfo_tag> records;
    for (const int row : window.m_list->GetSelectedRows()) {
        const uintptr_t record = window.m_list->GetItemData(row);
        if (record < window.m_devices.Count()) {  // not a planned module that did not answer
            records.push_back(window.m_devices[static_cast<size_t>(record)]);
        }
    }
    if (rules->waves.maxParallel == 0) {
        rules->waves.maxParallel = records.size();
    }
    g_pUpdateDlg->TellCampaign(records, true, *rules);
}
