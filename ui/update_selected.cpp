#include "ui/update_selected.h"

#include <QAction>
#include <QMenu>

#include "platform/dialog/list_control.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"

void AddUpdateSelectedItem(QMenu& menu, CMainWnd& window) {
    QAction* item = menu.addAction(QStringLiteral("更新所选设备固件"));
    item->setEnabled(g_pFirmwareImage != nullptr && g_pUpdateService != nullptr &&
                     g_pUpdateDlg != nullptr && window.m_list->GetSelectedCount() > 0);
    QObject::connect(item, &QAction::triggered, &window,
                     [&window] { UpdateSelectedDevices(window); });
}

void UpdateSelectedDevices(CMainWnd& window) {
    if (g_pUpdateService == nullptr || g_pUpdateDlg == nullptr) {
        return;
    }
    for (const int row : window.m_list->GetSelectedRows()) {
        g_pUpdateDlg->m_job.TellOne(
            window.m_devices[static_cast<size_t>(window.m_list->GetItemData(row))]);
    }
}
