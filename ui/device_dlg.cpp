#include "ui/device_dlg.h"

#include "platform/net/socket_api.h"

#include <QPushButton>
#include <algorithm>

#include "platform/dialog/browser_opener.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/message_box.h"
#include "platform/text/code_page.h"
#include "protocol/address_mode_rules.h"
#include "protocol/device_socket.h"
#include "protocol/device_table.h"
#include "protocol/module_name_rules.h"
#include "protocol/set_network_entry.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "ui/device_row_text.h"
#include "ui/lower_layer_texts.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"
#include "ui/update_questions.h"

void DDV_ModuleName(CDataExchange* dx, const QString& name) {
    if (dx->Failed()) {
        return;
    }
    if (!dx->m_bSaveAndValidate) {
        DDV_MaxChars(dx, name,
                     kModuleNameMaxLength);  // the field takes no more than the rule allows
        return;
    }
    const ModuleNameFault fault = CheckModuleName(name.toStdString());
    if (fault != ModuleNameFault::kNone) {
        AfxMessageBox(ModuleNameFaultText(fault));
        dx->Fail();
    }
}

CDeviceDlg::CDeviceDlg(const DeviceInfo_tag* device, QWidget* parent)
    : CDialog(kDeviceDialogTemplate, parent),
      m_device(*device),
      m_openUrl(OpenInBrowser),
      m_reported(*device) {
    MapClicked(IDC_BTN_APPLY_NETWORK, &CDeviceDlg::OnApplyNetworkSettings);
    MapClicked(IDC_BTN_OPEN_BROWSER, &CDeviceDlg::OnOpenInBrowser);
    MapClicked(IDC_BTN_UPDATE_FIRMWARE, &CDeviceDlg::OnUpdateFirmware);
}

void CDeviceDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_RADIO_DHCP, m_nAddressMode);
    DDV_MinMaxInt(dx, m_nAddressMode, 0, 1);
    DDX_IPAddress(dx, IDC_IPADDRESS, m_dwIp);
    DDX_IPAddress(dx, IDC_SUBNET_MASK, m_dwMask);
    DDX_IPAddress(dx, IDC_GATEWAY, m_dwGateway);
    DDX_Text(dx, IDC_EDIT_MODULE_NAME, m_strModuleName);
    DDV_ModuleName(dx, m_strModuleName);
    DDX_Control(dx, IDC_BTN_UPDATE_FIRMWARE, m_btnUpdate);
}

bool CDeviceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const QString name = NameText(m_device);
    SetWindowText(tr("网络参数设置 - ") + name);
    m_nAddressMode = m_device.ipMode;
    m_strModuleName = name;
    m_dwIp = htonl(m_device.ip);
    m_dwGateway = htonl(m_device.gateway);
    m_dwMask = htonl(m_device.mask);
    UpdateData(false);
    return true;
}

bool CDeviceDlg::TakeModeAndName() {
    if (!UpdateData(true)) {
        return false;
    }
    m_device.ipMode = static_cast<uint8_t>(m_nAddressMode);
    m_device.name.fill(0);
    const QByteArray name = ToCodePage936(m_strModuleName);
    // The last byte of the field stays zero, ending the text.
    const qsizetype capacity = static_cast<qsizetype>(m_device.name.size()) - 1;
    std::copy_n(name.begin(), std::min(name.size(), capacity), m_device.name.begin());
    return true;
}

bool CDeviceDlg::MaySendAddresses() {
    if (m_nAddressMode == 0) {
        return true;
    }
    if (g_pMainWnd != nullptr) {
        const std::vector<size_t> users =
            g_pMainWnd->ListedAddresses().UsersOf(m_device.socket, htonl(m_dwIp), m_device.mac, 1);
        if (!users.empty() && !AskYesNo(tr("IP地址 %1 已被模块 %2 使用，确定要修改吗？")
                                            .arg(AddressText(htonl(m_dwIp)),
                                                 MacText(g_pMainWnd->m_devices[users.front()])))) {
            return false;
        }
    }
    const bool gatewayOutside = m_dwGateway != 0 && (m_dwGateway & m_dwMask) != (m_dwIp & m_dwMask);
    return !gatewayOutside ||
           AskYesNo(tr("默认网关 %1 不在 IP地址 %2（子网掩码 %3）的网段内，确定要修改吗？")
                        .arg(AddressText(htonl(m_dwGateway)), AddressText(htonl(m_dwIp)),
                             AddressText(htonl(m_dwMask))));
}

void CDeviceDlg::OnApplyNetworkSettings() {
    if (!TakeModeAndName() || !MaySendAddresses()) {
        return;
    }
    SetAddressing(m_device, m_device.ipMode, htonl(m_dwIp), htonl(m_dwMask), htonl(m_dwGateway));
    if (m_device.socket != nullptr) {
        m_device.socket->SendSetNetwork(m_device);
        if (m_history != nullptr) {
            m_history->Write(SetNetworkEntry(m_reported, m_device, m_interfaceName.toStdString()));
        }
    }
    OnOK();
}

void CDeviceDlg::OnUpdateFirmware() {
    if (!TakeModeAndName() || !MaySendImageTo(m_device)) {
        return;
    }
    const DeviceInfo_tag reported = m_device;  // the address the module fetches from
    m_device.ip = htonl(m_dwIp);
    m_device.mask = htonl(m_dwMask);
    m_device.gateway = htonl(m_dwGateway);
    if (g_pUpdateDlg != nullptr && g_pUpdateService != nullptr) {
        g_pUpdateDlg->m_job.TellOne(reported, m_device);
    }
    OnOK();
}

void CDeviceDlg::OnOpenInBrowser() {
    // The address the device reported, not whatever the fields show now.
    const QUrl page(QStringLiteral("http://") + AddressText(m_device.ip));
    m_openUrl(page,
              [](const QString& reason) { AfxMessageBox(tr("无法打开浏览器：%1").arg(reason)); });
}

void CDeviceDlg::OnShowWindow(bool show) {
    CDialog::OnShowWindow(show);
    if (m_btnUpdate != nullptr) {
        m_btnUpdate->setEnabled(g_pUpdateService != nullptr && g_pFirmwareImage != nullptr);
    }
}
