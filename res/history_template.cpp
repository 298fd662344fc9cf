#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {
constexpr DialogControl kControls[] = {
    {IDC_HISTORY_LIST, ControlKind::ListView, "", 7, 7, 466, 222, kBorder | kTabStop, {}},
    {IDC_HISTORY_SUMMARY, ControlKind::Label, "", 7, 237, 350, 16, kNoStyle, {}},
    {IDCANCEL,
     ControlKind::PushButton,
     QT_TRANSLATE_NOOP("DialogTemplate", "关闭"),
     423,
     236,
     50,
     14,
     kDefaultButton | kTabStop,
     {}},
};
}  // namespace

const DialogTemplate kHistoryTemplate{
    IDD_HISTORY_DIALOG,
    QT_TRANSLATE_NOOP("DialogTemplate", "历史记录"),
    480,
    257,
    "MS Shell Dlg",
    12,
    kSystemMenu,
    kControls,
};
