#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {
constexpr unsigned kField = kBorder | kAutoHScroll | kTabStop;

constexpr DialogControl kControls[] = {
    {IDC_BATCH_RADIO_DHCP,
     ControlKind::RadioButton,
     "自动获得 IP 地址 (DHCP)",
     7,
     7,
     144,
     10,
     kGroup | kTabStop,
     {}},
    {IDC_BATCH_RADIO_STATIC,
     ControlKind::RadioButton,
     "使用下面的 IP 地址",
     7,
     20,
     144,
     10,
     kNoStyle,
     {}},
    {kNoControlId, ControlKind::Label, "起始IP地址", 14, 38, 50, 8, kGroup, {}},
    {IDC_BATCH_FIRST_IP, ControlKind::IpAddress, "", 70, 36, 103, 12, kTabStop, {}},
    {kNoControlId, ControlKind::Label, "子网掩码", 14, 54, 50, 8, kNoStyle, {}},
    {IDC_BATCH_SUBNET_MASK, ControlKind::IpAddress, "", 70, 52, 103, 12, kTabStop, {}},
    {kNoControlId, ControlKind::Label, "默认网关", 14, 70, 50, 8, kNoStyle, {}},
    {IDC_BATCH_GATEWAY, ControlKind::IpAddress, "", 70, 68, 103, 12, kTabStop, {}},
    {kNoControlId, ControlKind::Label, "模块名模板", 14, 88, 50, 8, kNoStyle, {}},
    {IDC_BATCH_NAME_TEMPLATE, ControlKind::Edit, "", 70, 86, 103, 12, kField, {}},
    {kNoControlId, ControlKind::Label, "起始编号", 184, 88, 40, 8, kNoStyle, {}},
    {IDC_BATCH_FIRST_NUMBER, ControlKind::Edit, "", 226, 86, 47, 12, kField, {}},
    {IDC_BATCH_LIST, ControlKind::ListView, "", 7, 106, 306, 110, kBorder | kTabStop, {}},
    {IDC_BATCH_SUMMARY, ControlKind::Label, "", 7, 221, 190, 16, kNoStyle, {}},
    {IDOK, ControlKind::PushButton, "确定", 206, 222, 50, 14, kDefaultButton | kTabStop, {}},
    {IDCANCEL, ControlKind::PushButton, "取消", 263, 222, 50, 14, kTabStop, {}},
};
}  // namespace

const DialogTemplate kBatchAddressTemplate{
    IDD_BATCH_ADDRESS_DIALOG, "批量设置地址", 320, 243, "MS Shell Dlg", 12, kSystemMenu, kControls,
};
