#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {
constexpr unsigned kReadOnlyEdit = kReadOnly | kAutoHScroll | kBorder | kTabStop;

constexpr DialogControl kControls[] = {
    {kNoControlId, ControlKind::Label, "文件:", 7, 7, 33, 8, kNoStyle, {}},
    {IDC_EDIT_FILE_PATH, ControlKind::Edit, "", 7, 18, 228, 12, kReadOnlyEdit, {}},
    {IDC_BTN_BROWSE, ControlKind::PushButton, "...", 241, 17, 16, 14, kTabStop, {}},
    {IDC_EDIT_FILE_INFO,
     ControlKind::MultiLineEdit,
     "",
     7,
     41,
     250,
     104,
     kReadOnlyEdit | kNoScrollBars,
     {}},
    {IDC_BTN_START_SERVICE,
     ControlKind::PushButton,
     "启动固件更新服务",
     17,
     155,
     74,
     14,
     kTabStop,
     {}},
    {IDC_BTN_STOP_SERVICE,
     ControlKind::PushButton,
     "停止固件更新服务",
     98,
     155,
     71,
     14,
     kTabStop,
     {}},
    {IDC_BTN_UPDATE_ALL, ControlKind::PushButton, "更新所有设备", 177, 155, 80, 14, kTabStop, {}},
};
}  // namespace

const DialogTemplate kUpdateDialogTemplate{
    IDD_UPDATE_DIALOG, "固件升级", 264, 176, "MS Shell Dlg", 12, kSystemMenu, kControls,
};
