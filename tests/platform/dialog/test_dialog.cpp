#include "tests/platform/dialog/test_dialog.h"

namespace {
constexpr ResizeRule kMoveRight{Follow::Move, Follow::Fixed};
constexpr ResizeRule kGrowBoth{Follow::Grow, Follow::Grow};
constexpr ResizeRule kMoveBoth{Follow::Move, Follow::Move};
constexpr ResizeRule kGrowAcrossMoveDown{Follow::Grow, Follow::Move};

constexpr DialogControl kControls[] = {
    {kFirstRadio, ControlKind::RadioButton, "first", 5, 5, 40, 10, kGroup, {}},
    {kSecondRadio, ControlKind::RadioButton, "second", 50, 5, 40, 10, kNoStyle, {}},
    {kNoControlId, ControlKind::Label, "name", 5, 20, 20, 8, kGroup, {}},
    {kNameEdit, ControlKind::Edit, "", 30, 20, 60, 12, kBorder | kTabStop, {}},
    {kAddressField, ControlKind::IpAddress, "", 30, 35, 80, 12, kTabStop, {}},
    {kApplyButton, ControlKind::PushButton, "apply", 5, 50, 40, 14, kTabStop, {}},
    {kCornerPane, ControlKind::Pane, "", 120, 100, 30, 9, kNoStyle, kMoveBoth},
    {kList, ControlKind::ListView, "", 5, 66, 140, 30, kTabStop, kGrowBoth},
    {kRightButton, ControlKind::PushButton, "right", 110, 5, 40, 14, kTabStop, kMoveRight},
    {kBottomPane, ControlKind::Pane, "", 5, 100, 110, 9, kNoStyle, kGrowAcrossMoveDown},
};
}  // namespace

const DialogTemplate kTestTemplate{
    900, "test", 160, 112, "MS Shell Dlg", 12, kSystemMenu, kControls,
};

const DialogTemplate kResizableTestTemplate{
    901, "test", 160, 112, "MS Shell Dlg", 12, kSystemMenu | kResizable, kControls,
};

void TestDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Radio(dx, kFirstRadio, m_nMode);
    DDV_MinMaxInt(dx, m_nMode, 0, 1);
    DDX_IPAddress(dx, kAddressField, m_dwAddress);
    DDX_Text(dx, kNameEdit, m_strName);
    DDV_MaxChars(dx, m_strName, 5);
}
