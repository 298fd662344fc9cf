#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {
constexpr ResizeRule kGrowBoth{Follow::Grow, Follow::Grow};
constexpr ResizeRule kGrowRightMoveDown{Follow::Grow, Follow::Move};
constexpr ResizeRule kMoveRightDown{Follow::Move, Follow::Move};
constexpr ResizeRule kMoveDown{Follow::Fixed, Follow::Move};

// Resizable: a plant's rows are long, and the list widens to show them whole.
constexpr DialogControl kControls[] = {
    {IDC_PLANT_LIST, ControlKind::ListView, "", 7, 7, 516, 190, kBorder | kTabStop, kGrowBoth},
    {IDC_PLANT_SUMMARY, ControlKind::Label, "", 7, 202, 400, 24, kNoStyle, kGrowRightMoveDown},
    {IDC_PLANT_REPLACE, ControlKind::CheckBox,
     QT_TRANSLATE_NOOP("DialogTemplate", "替换缺失的模块"), 7, 231, 200, 10, kTabStop, kMoveDown},
    {IDOK, ControlKind::PushButton, QT_TRANSLATE_NOOP("DialogTemplate", "确定"), 416, 228, 50, 14,
     kDefaultButton | kTabStop, kMoveRightDown},
    {IDCANCEL, ControlKind::PushButton, QT_TRANSLATE_NOOP("DialogTemplate", "取消"), 473, 228, 50,
     14, kTabStop, kMoveRightDown},
};
}  // namespace

const DialogTemplate kPlantTemplate{
    IDD_PLANT_DIALOG,
    QT_TRANSLATE_NOOP("DialogTemplate", "导入计划"),
    530,
    249,
    "MS Shell Dlg",
    12,
    kSystemMenu | kMinMaxBoxes | kResizable,
    kControls,
};
