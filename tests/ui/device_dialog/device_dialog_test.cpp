#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "firmware/codec/firmware_image.h"
#include "firmware/update_service.h"
#include "protocol/module_name_rules.h"
#include "tests/ui/device_dialog/device_dialog_fixture.h"
#include "tests/ui/support/serving_update_dialog.h"
#include "tools/testkit/image_builder.h"
#include "ui/shared_pointers.h"

namespace {

struct ModeCase {
    uint8_t ipMode;
    bool dhcp;
    bool fixed;
};

class OpensWithMode : public DeviceDialogTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(OpensWithMode, SelectsTheRadioButtonOfTheRecordsMode) {
    device.ipMode = GetParam().ipMode;
    bool dhcp = false;
    bool fixed = false;
    Run([&](CDeviceDlg& dialog) {
        dhcp = dialog.GetDlgItem<QRadioButton>(IDC_RADIO_DHCP)->isChecked();
        fixed = dialog.GetDlgItem<QRadioButton>(IDC_RADIO_STATIC)->isChecked();
    });
    EXPECT_EQ(dhcp, GetParam().dhcp);
    EXPECT_EQ(fixed, GetParam().fixed);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpensWithMode,
                         testing::Values(ModeCase{0, true, false}, ModeCase{1, false, true},
                                         ModeCase{2, false, false}, ModeCase{255, false, false}));

TEST_F(DeviceDialogTest, OpensWithTheCaptionFieldsAndFocusOfTheRecord) {
    SetText(device.name, "DEV-01");
    QString caption;
    QString name;
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    QWidget* focus = nullptr;
    Run([&](CDeviceDlg& dialog) {
        caption = dialog.windowTitle();
        name = Name(dialog)->text();
        dialog.GetDlgItem<CIPAddressCtrl>(IDC_IPADDRESS)->GetAddress(ip);
        dialog.GetDlgItem<CIPAddressCtrl>(IDC_SUBNET_MASK)->GetAddress(mask);
        dialog.GetDlgItem<CIPAddressCtrl>(IDC_GATEWAY)->GetAddress(gateway);
        focus = dialog.focusWidget();
        EXPECT_EQ(focus, dialog.GetDlgItem<CIPAddressCtrl>(IDC_IPADDRESS)->Field(0));
    });
    EXPECT_EQ(caption, QStringLiteral("网络参数设置 - DEV-01"));
    EXPECT_EQ(name, QStringLiteral("DEV-01"));
    EXPECT_EQ(ip, 0x0A000005u);
    EXPECT_EQ(mask, 0xFFFFFF00u);
    EXPECT_EQ(gateway, 0x0A000001u);
}

TEST_F(DeviceDialogTest, NoModeChosenShowsTheRangeMessageAndSendsNothing) {
    device.ipMode = 2;
    MessageBoxRecorder boxes;
    Run([&](CDeviceDlg& dialog) { Click(dialog, IDC_BTN_APPLY_NETWORK); });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("请输入一个 0 至 1 之间的整数。")});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DeviceDialogTest, DhcpSendsZeroAddressesWhateverTheFieldsShow) {
    device.ipMode = 1;
    const int result = Run([&](CDeviceDlg& dialog) {
        dialog.GetDlgItem<QRadioButton>(IDC_RADIO_DHCP)->click();
        Click(dialog, IDC_BTN_APPLY_NETWORK);
    });
    EXPECT_EQ(result, IDOK);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto& command = std::get<SetNetworkCommand>(sent[0]);
    EXPECT_EQ(command.mac, device.mac);
    EXPECT_EQ(command.ipMode, 0);
    EXPECT_EQ(command.ip, 0u);
    EXPECT_EQ(command.mask, 0u);
    EXPECT_EQ(command.gateway, 0u);
}

TEST_F(DeviceDialogTest, FixedAddressIsSentFirstOctetFirst) {
    Run([&](CDeviceDlg& dialog) {
        dialog.GetDlgItem<QRadioButton>(IDC_RADIO_STATIC)->click();
        SetAddress(dialog, IDC_IPADDRESS, 0xC0A801C8);  // 192.168.1.200
        SetAddress(dialog, IDC_SUBNET_MASK, 0xFFFF0000);
        SetAddress(dialog, IDC_GATEWAY, 0xC0A80101);
        Name(dialog)->setText(QStringLiteral("Line_7"));
        Click(dialog, IDC_BTN_APPLY_NETWORK);
    });
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto& command = std::get<SetNetworkCommand>(sent[0]);
    EXPECT_EQ(command.ipMode, 1);
    EXPECT_EQ(command.ip, NetworkOrder(192, 168, 1, 200));
    EXPECT_EQ(command.mask, NetworkOrder(255, 255, 0, 0));
    EXPECT_EQ(command.gateway, NetworkOrder(192, 168, 1, 1));
    const std::array<uint8_t, 16> name = {'L', 'i', 'n', 'e', '_', '7'};
    EXPECT_EQ(command.name, name);
}

TEST_F(DeviceDialogTest, ReceivedNameWithAHyphenIsRefusedWithTheFieldSelected) {
    SetText(device.name, "DEV-01");
    MessageBoxRecorder boxes;
    QWidget* focus = nullptr;
    QString selected;
    Run([&](CDeviceDlg& dialog) {
        Click(dialog, IDC_BTN_APPLY_NETWORK);
        focus = dialog.focusWidget();
        selected = Name(dialog)->selectedText();
        EXPECT_EQ(focus, Name(dialog));
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts()[0],
              QStringLiteral("模块名包含了非法字符\n"
                             "可用的字符为：数字(0~9)、字母(a~z,A~Z)、下划线(_)"));
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(selected, QStringLiteral("DEV-01"));
    EXPECT_TRUE(Sent().empty());
}

class AcceptedName : public DeviceDialogTest, public testing::WithParamInterface<const char*> {};

TEST_P(AcceptedName, IsSentInTheSixteenNameBytes) {
    const QString typed = QString::fromLatin1(GetParam());
    MessageBoxRecorder boxes;
    Run([&](CDeviceDlg& dialog) {
        Name(dialog)->setText(typed);
        Click(dialog, IDC_BTN_APPLY_NETWORK);
    });
    EXPECT_TRUE(boxes.Texts().isEmpty());
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    std::array<uint8_t, 16> expected{};
    std::memcpy(expected.data(), GetParam(), std::strlen(GetParam()));
    EXPECT_EQ(std::get<SetNetworkCommand>(sent[0]).name, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, AcceptedName,
                         testing::Values("Dev_01", "A", "abcdefghijklmnop", ""));

TEST_F(DeviceDialogTest, TheNameFieldRefusesASeventeenthCharacter) {
    QString name;
    Run([&](CDeviceDlg& dialog) {
        Name(dialog)->clear();
        QTest::keyClicks(Name(dialog), QStringLiteral("abcdefghijklmnopq"));
        name = Name(dialog)->text();
    });
    EXPECT_EQ(name, QStringLiteral("abcdefghijklmnop"));
}

TEST_F(DeviceDialogTest, EnterWithAValidNameClosesWithoutSending) {
    const int result =
        Run([&](CDeviceDlg& dialog) { QTest::keyClick(Name(dialog), Qt::Key_Return); });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DeviceDialogTest, EnterWithAnIllegalNameWarnsAndStaysOpen) {
    MessageBoxRecorder boxes;
    Run([&](CDeviceDlg& dialog) {
        Name(dialog)->setText(QStringLiteral("名字"));
        QTest::keyClick(Name(dialog), Qt::Key_Return);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(), QStringList{QString::fromStdString(
                                 ModuleNameFaultMessage(ModuleNameFault::kIllegalCharacter))});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DeviceDialogTest, EscapeCancelsWithoutValidating) {
    SetText(device.name, "DEV-01");
    MessageBoxRecorder boxes;
    const int result =
        Run([&](CDeviceDlg& dialog) { QTest::keyClick(Name(dialog), Qt::Key_Escape); });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DeviceDialogTest, BrowserOpensTheReceivedAddressAndTheDialogStaysOpen) {
    Run([&](CDeviceDlg& dialog) {
        SetAddress(dialog, IDC_IPADDRESS, 0xC0A80001);
        Click(dialog, IDC_BTN_OPEN_BROWSER);
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://10.0.0.5")));
    EXPECT_TRUE(Sent().empty());
}

struct OpenerCase {
    const char* name;
    const char* script;   // the xdg-open on PATH; null: none there
    const char* message;  // the box's text, or its start when it ends with "…"; empty: no box
};

const OpenerCase kOpeners[] = {
    {"NoBrowserBehindIt",
     "echo 'xdg-open: 882: lynx: not found' >&2\n"
     "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
     "无法打开浏览器：xdg-open: no method available for opening 'http://10.0.0.5'"},
    {"FailingSilently", "exit 4", "无法打开浏览器：xdg-open http://10.0.0.5 (4)"},
    {"NoOpenerInstalled", nullptr, "无法打开浏览器：xdg-open: …"},
    {"ABrowserStarted", "exit 0", ""},
};

class DesktopOpener : public DeviceDialogTest, public testing::WithParamInterface<OpenerCase> {
protected:
    void SetUp() override {
        DeviceDialogTest::SetUp();
        path = qgetenv("PATH");
        ASSERT_TRUE(bin.isValid());
        if (const char* script = GetParam().script) {
            QFile opener(bin.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
            opener.write(QByteArray("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/asked\"\n") +
                         script + "\n");
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH",
                QFile::encodeName(bin.path()) + (GetParam().script ? ":/usr/bin:/bin" : ""));
    }
    void TearDown() override {
        CancelPendingWatchers();
        qputenv("PATH", path);
    }

    QTemporaryDir bin;
    QByteArray path;
};

// The program's own opener: its failure is seen however it fails, and the dialog stays open.
TEST_P(DesktopOpener, SaysWhyNoBrowserOpened) {
    const QString message = QString::fromUtf8(GetParam().message);
    CDeviceDlg dialog(&device);
    MessageBoxRecorder boxes;
    WhenModal<CDeviceDlg>([&](CDeviceDlg* shown) {
        Click(*shown, IDC_BTN_OPEN_BROWSER);
        stayedOpen = shown->isVisible();
        const QString asked = bin.filePath(QStringLiteral("asked"));
        WhenTrue(
            [&, shown, asked] {
                const bool ended =
                    message.isEmpty() ? QFile::exists(asked) : !boxes.Texts().isEmpty();
                if (ended) {
                    shown->EndDialog(IDCANCEL);
                }
                return ended;
            },
            10000);
    });
    dialog.DoModal();
    EXPECT_TRUE(stayedOpen);
    if (message.isEmpty()) {
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
        return;
    }
    ASSERT_EQ(boxes.Texts().size(), 1);
    if (message.endsWith(u'…')) {
        EXPECT_TRUE(boxes.Texts()[0].startsWith(message.chopped(1)))
            << boxes.Texts()[0].toStdString();
    } else {
        EXPECT_EQ(boxes.Texts()[0], message);
    }
    if (GetParam().script != nullptr) {
        QFile asked(bin.filePath(QStringLiteral("asked")));
        ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
        EXPECT_EQ(asked.readAll().trimmed(), "http://10.0.0.5");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopOpener, testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });

// The update button reads the two shared pointers as the dialog opens.
class FirmwareButton : public DeviceDialogTest {
protected:
    void TearDown() override { EndServing(); }
    // The service runs on the image it was started with, and no image is loaded any more.
    void Service() {
        StartServing();
        ASSERT_NE(g_pUpdateService, nullptr);
        delete g_pFirmwareImage;
        g_pFirmwareImage = nullptr;
    }
    void Image() { g_pFirmwareImage = new FirmwareImage_tag; }
    bool EnabledAtOpen() {
        bool enabled = false;
        Run([&](CDeviceDlg& dialog) {
            enabled = dialog.GetDlgItem<QPushButton>(IDC_BTN_UPDATE_FIRMWARE)->isEnabled();
        });
        return enabled;
    }
};

TEST_F(FirmwareButton, IsEnabledOnlyWithTheServiceRunningAndAnImageLoaded) {
    EXPECT_FALSE(EnabledAtOpen());
    Image();
    EXPECT_FALSE(EnabledAtOpen()) << "image, no service";
    delete g_pFirmwareImage;
    g_pFirmwareImage = nullptr;
    Service();
    EXPECT_FALSE(EnabledAtOpen()) << "service, no image";
    Image();
    EXPECT_TRUE(EnabledAtOpen());
}

TEST_F(FirmwareButton, SendsTheAddressesShownEvenForDhcpAndTheServicePort) {
    Service();
    Image();
    device.ipMode = 0;
    const int result = Run([&](CDeviceDlg& dialog) {
        SetAddress(dialog, IDC_IPADDRESS, 0xC0A801C8);
        Click(dialog, IDC_BTN_UPDATE_FIRMWARE);
    });
    EXPECT_EQ(result, IDOK);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto& command = std::get<UpdateOneCommand>(sent[0]);
    EXPECT_EQ(command.mac, device.mac);
    EXPECT_EQ(command.ip, NetworkOrder(192, 168, 1, 200));
    EXPECT_EQ(command.mask, device.mask);
    EXPECT_EQ(command.gateway, device.gateway);
    EXPECT_EQ(command.port, g_pUpdateService->boundPort);
}

TEST_F(FirmwareButton, ValidatesTheModeAsApplyDoes) {
    Service();
    Image();
    device.ipMode = 3;
    MessageBoxRecorder boxes;
    Run([&](CDeviceDlg& dialog) { Click(dialog, IDC_BTN_UPDATE_FIRMWARE); });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("请输入一个 0 至 1 之间的整数。")});
    EXPECT_TRUE(Sent().empty());
}

// An image for another model than the device's asks first; 否 sends nothing.
class FirmwareForAnotherModel : public FirmwareButton {
protected:
    void SetUp() override {
        FirmwareButton::SetUp();
        Service();
        g_pFirmwareImage = new FirmwareImage_tag;
        std::string info;
        ASSERT_TRUE(LoadFirmwareImageFromBytes(
            testkit::ValidImage({.firmware = {1, 2, 3}, .applicableModel = "M200"}).Build(),
            *g_pFirmwareImage, info));
    }
    // Presses the update button and answers the question; the question's text.
    QString PressAndAnswer(QMessageBox::StandardButton answer) {
        QString question;
        Run([&](CDeviceDlg& dialog) {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(answer)->click();
            });
            Click(dialog, IDC_BTN_UPDATE_FIRMWARE);
        });
        return question;
    }
};

TEST_F(FirmwareForAnotherModel, NoSendsNothingAndKeepsTheDialogOpen) {
    EXPECT_EQ(PressAndAnswer(QMessageBox::No),
              QStringLiteral("模块型号 M100 与固件适用型号 M200 不符，确定要更新固件吗？"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FirmwareForAnotherModel, YesSendsTheUpdate) {
    EXPECT_FALSE(PressAndAnswer(QMessageBox::Yes).isEmpty());
    EXPECT_FALSE(stayedOpen);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<UpdateOneCommand>(sent[0]).mac, device.mac);
}

TEST_F(FirmwareForAnotherModel, TheImagesOwnModelIsSentWithoutAQuestion) {
    SetText(device.model, "M200");
    MessageBoxRecorder boxes;
    Run([&](CDeviceDlg& dialog) { Click(dialog, IDC_BTN_UPDATE_FIRMWARE); });
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Sent().size(), 1u);
}

}  // namespace
