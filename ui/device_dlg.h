#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

#include "history/history_writer.h"
#include "platform/dialog/dialog.h"
#include "protocol/codec/device_info.h"

class QPushButton;

// The settings of one discovered device: DHCP or a fixed address, the module name, a firmware
// update from the running service, and its web page. Commands leave through the socket on which
// the device was found; the stored records are never touched.
class CDeviceDlg : public CDialog {
    Q_OBJECT
public:
    // Starts a browser on the URL; calls the second argument, with the reason, when none could
    // be started.
    using UrlOpener = std::function<void(const QUrl&, std::function<void(const QString&)>)>;

    explicit CDeviceDlg(const DeviceInfo_tag* device, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnApplyNetworkSettings();
    void OnUpdateFirmware();
    void OnOpenInBrowser();
    // The desktop's URL opener by default; tests put their own in its place.
    void SetUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // Where a set-network command sent is written, with the interface it left through.
    void SetHistory(IHistoryWriter* history, const QString& interfaceName) {
        m_history = history;
        m_interfaceName = interfaceName;
    }

    DeviceInfo_tag m_device;
    int m_nAddressMode = 0;
    uint32_t m_dwIp = 0;
    uint32_t m_dwMask = 0;
    uint32_t m_dwGateway = 0;
    QString m_strModuleName;
    QPushButton* m_btnUpdate = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnShowWindow(bool show) override;

private:
    // Validates the fields and writes the mode and the name into m_device; false leaves it alone.
    bool TakeModeAndName();
    // A fixed address another listed module reports, or a gateway outside the new subnet, is
    // sent only when the operator says so.
    bool MaySendAddresses();

    UrlOpener m_openUrl;
    const DeviceInfo_tag m_reported;  // the record as the module reported it
    IHistoryWriter* m_history = nullptr;
    QString m_interfaceName;
};

// The module-name rule on the dialog's field: when filling the controls it limits the field's
// length; when reading them it refuses a name the rule refuses, with the rule's message.
void DDV_ModuleName(CDataExchange* dx, const QString& name);
