#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dialog/ip_address_field.h"
#include "res/resource_ids.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/recording_device_sink.h"
#include "tests/ui/support/device_test_support.h"
#include "tests/ui/support/loopback_capture.h"
#include "ui/device_dlg.h"

// A device found on a loopback socket, so that what the dialog sends can be read back.
class DeviceDialogTest : public testing::Test {
protected:
    void SetUp() override {
        socket.reset(capture.NewDeviceSocket(sink));
        device.socket = socket.get();
        device.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        device.ip = NetworkOrder(10, 0, 0, 5);
        device.mask = NetworkOrder(255, 255, 255, 0);
        device.gateway = NetworkOrder(10, 0, 0, 1);
        SetText(device.name, "Dev_01");
        SetText(device.model, "M100");
    }

    // Runs the dialog modally on the device; act works on it while it is open.
    int Run(const std::function<void(CDeviceDlg&)>& act) {
        CDeviceDlg dialog(&device);
        dialog.SetUrlOpener([this](const QUrl& url, const std::function<void(const QString&)>&) {
            opened.push_back(url);
        });
        WhenModal<CDeviceDlg>([&](CDeviceDlg* shown) {
            act(*shown);
            if (shown->isVisible()) {
                stayedOpen = true;
                shown->EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }

    std::vector<DeviceCommand> Sent() { return SentCommands(capture); }

    static void Click(CDeviceDlg& dialog, int id) { dialog.GetDlgItem<QPushButton>(id)->click(); }
    static QLineEdit* Name(CDeviceDlg& dialog) {
        return dialog.GetDlgItem<QLineEdit>(IDC_EDIT_MODULE_NAME);
    }
    static void SetAddress(CDeviceDlg& dialog, int id, uint32_t hostOrder) {
        dialog.GetDlgItem<CIPAddressCtrl>(id)->SetAddress(hostOrder);
    }

    LoopbackCapture capture;
    RecordingSink sink;  // records reach the tests' windows by hand
    std::unique_ptr<CDeviceSocket> socket;
    DeviceInfo_tag device;
    std::vector<QUrl> opened;
    bool stayedOpen = false;
};
