#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {
constexpr ResizeRule kFixed{Follow::Fixed, Follow::Fixed};
constexpr ResizeRule kMoveRight{Follow::Move, Follow::Fixed};
constexpr ResizeRule kGrowBoth{Follow::Grow, Follow::Grow};
constexpr ResizeRule kGrowRightMoveDown{Follow::Grow, Follow::Move};
constexpr ResizeRule kMoveRightDown{Follow::Move, Follow::Move};
constexpr ResizeRule kGrowRight{Follow::Grow, Follow::Fixed};

constexpr DialogControl kControls[] = {
    {IDC_BTN_START_SCAN, ControlKind::PushButton, QT_TRANSLATE_NOOP("DialogTemplate", "开始扫描"),
     2, 6, 50, 14, kTabStop, kFixed},
    {IDC_BTN_STOP_SCAN, ControlKind::PushButton, QT_TRANSLATE_NOOP("DialogTemplate", "停止扫描"),
     60, 6, 50, 14, kTabStop, kFixed},
    {IDC_BTN_REFRESH, ControlKind::PushButton, QT_TRANSLATE_NOOP("DialogTemplate", "刷新"), 116, 6,
     50, 14, kTabStop, kFixed},
    {IDC_CHK_AUTO_SCAN, ControlKind::CheckBox, QT_TRANSLATE_NOOP("DialogTemplate", "自动扫描"), 172,
     8, 46, 10, kTabStop, kFixed},
    {IDC_EDIT_FILTER, ControlKind::Edit, "", 222, 6, 46, 14, kBorder | kTabStop | kAutoHScroll,
     kGrowRight},
    {IDC_STC_SHOWN, ControlKind::Label, "", 272, 9, 82, 9, kNoStyle, kMoveRight},
    {IDC_BTN_FIRMWARE_SERVICE, ControlKind::PushButton,
     QT_TRANSLATE_NOOP("DialogTemplate", "固件更新服务"), 358, 6, 55, 14, kTabStop, kMoveRight},
    {IDC_LIST_DEVICES, ControlKind::ListView, "", 2, 22, 411, 142, kBorder | kTabStop, kGrowBoth},
    {IDC_STC_SERVICE, ControlKind::Pane, "", 2, 165, 127, 9, kNoStyle, kGrowRightMoveDown},
    {IDC_STC_SELECTED, ControlKind::Pane, "", 131, 165, 50, 9, kNoStyle, kMoveRightDown},
    {IDC_STC_SILENT, ControlKind::Pane, "", 183, 165, 50, 9, kNoStyle, kMoveRightDown},
    {IDC_STC_SCAN, ControlKind::Pane, "", 235, 165, 73, 9, kNoStyle, kMoveRightDown},
    {IDC_STC_FOUND, ControlKind::Pane, "", 310, 165, 103, 9, kNoStyle, kMoveRightDown},
};
}  // namespace

const DialogTemplate kMainWindowTemplate{
    IDD_VEMO_DIALOG,
    "vemo",
    417,
    176,
    "MS Shell Dlg",
    12,
    kSystemMenu | kMinMaxBoxes | kResizable | kAppWindow,
    kControls,
};
