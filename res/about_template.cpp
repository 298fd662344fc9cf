#include "res/application_icon.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {
constexpr DialogControl kControls[] = {
    {kNoControlId, ControlKind::Icon, kApplicationIconResource, 14, 14, 20, 20, kNoStyle, {}},
    {kNoControlId,
     ControlKind::Label,
     QT_TRANSLATE_NOOP("DialogTemplate", "vemo，2.0.0 版"),
     42,
     14,
     114,
     8,
     kGroup,
     {}},
    {IDOK,
     ControlKind::PushButton,
     QT_TRANSLATE_NOOP("DialogTemplate", "确定"),
     113,
     41,
     50,
     14,
     kGroup | kTabStop | kDefaultButton,
     {}},
};
}  // namespace

const DialogTemplate kAboutTemplate{
    IDD_ABOUTBOX,
    QT_TRANSLATE_NOOP("DialogTemplate", "关于 vemo"),
    170,
    62,
    "MS Shell Dlg",
    9,
    kSystemMenu,
    kControls,
};
