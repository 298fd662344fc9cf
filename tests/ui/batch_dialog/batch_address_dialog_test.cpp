#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/recording_device_sink.h"
#include "tests/ui/support/device_test_support.h"
#include "tests/ui/support/loopback_capture.h"
#include "ui/batch_address_dlg.h"

namespace {

// Five modules found on two interfaces (loopback sockets, one capture each), in the order the
// list shows them.
class BatchDialog : public testing::Test {
protected:
    void SetUp() override {
        for (int link = 0; link < 2; ++link) {
            sockets[link].reset(captures[link].NewDeviceSocket(sink));
        }
        for (uint8_t i = 0; i < 5; ++i) {
            DeviceInfo_tag device;
            device.socket = sockets[i % 2].get();
            device.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(0x10 + i)};
            device.ip = NetworkOrder(10, 0, 0, static_cast<uint8_t>(50 - i));
            device.mask = NetworkOrder(255, 255, 255, 0);
            device.gateway = NetworkOrder(10, 0, 0, 1);
            SetText(device.name, "Old");
            modules.push_back({device, i % 2 ? QStringLiteral("veth1") : QStringLiteral("veth0")});
        }
    }
    void TearDown() override { CancelPendingWatchers(); }

    int Run(const std::function<void(CBatchAddressDlg&)>& act) {
        CBatchAddressDlg dialog(modules);
        WhenModal<CBatchAddressDlg>([&](CBatchAddressDlg* shown) {
            act(*shown);
            if (shown->isVisible()) {
                shown->EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }

    static void Set(CBatchAddressDlg& dialog, int id, uint32_t hostOrder) {
        dialog.GetDlgItem<CIPAddressCtrl>(id)->SetAddress(hostOrder);
    }
    static void Click(CBatchAddressDlg& dialog, int id) {
        dialog.GetDlgItem<QPushButton>(id)->click();
    }

    LoopbackCapture captures[2];
    RecordingSink sink;  // the sockets only send here
    std::unique_ptr<CDeviceSocket> sockets[2];
    std::vector<BatchModule> modules;
};

TEST_F(BatchDialog, ListsEveryModuleWithTheAddressAndNameItWillGet) {
    Run([](CBatchAddressDlg& dialog) {
        Set(dialog, IDC_BATCH_FIRST_IP, 0xC0A8010A);
        Set(dialog, IDC_BATCH_GATEWAY, 0xC0A80101);
        dialog.GetDlgItem<QLineEdit>(IDC_BATCH_NAME_TEMPLATE)->setText(QStringLiteral("Press_{n}"));
        dialog.GetDlgItem<QLineEdit>(IDC_BATCH_FIRST_NUMBER)->setText(QStringLiteral("7"));
        CListCtrl* list = dialog.GetDlgItem<CListCtrl>(IDC_BATCH_LIST);
        ASSERT_EQ(list->GetItemCount(), 5);
        EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("02:00:00:00:00:10"));
        EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("veth1"));
        EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("10.0.0.50"));
        EXPECT_EQ(list->GetItemText(0, 3), QStringLiteral("192.168.1.10"));
        EXPECT_EQ(list->GetItemText(4, 3), QStringLiteral("192.168.1.14"));
        EXPECT_EQ(list->GetItemText(4, 4), QStringLiteral("Press_11"));
        EXPECT_EQ(dialog.GetDlgItem<QLabel>(IDC_BATCH_SUMMARY)->text(),
                  QStringLiteral("共 5 个模块"));
    });
}

TEST_F(BatchDialog, OkSendsOneSetNetworkPerModuleThroughItsOwnSocket) {
    EXPECT_EQ(Run([](CBatchAddressDlg& dialog) {
                  Set(dialog, IDC_BATCH_FIRST_IP, 0xC0A8010A);
                  Set(dialog, IDC_BATCH_SUBNET_MASK, 0xFFFFFF00);
                  Set(dialog, IDC_BATCH_GATEWAY, 0xC0A80101);
                  dialog.GetDlgItem<QLineEdit>(IDC_BATCH_NAME_TEMPLATE)
                      ->setText(QStringLiteral("Press_{n}"));
                  Click(dialog, IDOK);
              }),
              IDOK);
    std::vector<SetNetworkCommand> sent[2];
    for (int link = 0; link < 2; ++link) {
        for (const DeviceCommand& command : SentCommands(captures[link])) {
            ASSERT_TRUE(std::holds_alternative<SetNetworkCommand>(command));
            sent[link].push_back(std::get<SetNetworkCommand>(command));
        }
    }
    ASSERT_EQ(sent[0].size(), 3u);
    ASSERT_EQ(sent[1].size(), 2u);
    for (uint8_t i = 0; i < 5; ++i) {
        const SetNetworkCommand& command = sent[i % 2][i / 2];
        EXPECT_EQ(command.mac[5], 0x10 + i);
        EXPECT_EQ(command.ipMode, 1);
        EXPECT_EQ(command.ip, NetworkOrder(192, 168, 1, static_cast<uint8_t>(10 + i)));
        EXPECT_EQ(command.mask, NetworkOrder(255, 255, 255, 0));
        EXPECT_EQ(command.gateway, NetworkOrder(192, 168, 1, 1));
        const std::string name = "Press_" + std::to_string(1 + i);
        EXPECT_EQ(std::string(command.name.begin(), command.name.begin() + name.size()), name);
    }
}

TEST_F(BatchDialog, CancelSendsNothing) {
    EXPECT_EQ(Run([](CBatchAddressDlg& dialog) {
                  Set(dialog, IDC_BATCH_FIRST_IP, 0xC0A8010A);
                  Click(dialog, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(captures[0].Take().empty());
    EXPECT_TRUE(captures[1].Take().empty());
}

struct RefusedBatch {
    const char* name;
    const char* nameTemplate;
    uint32_t firstIp;
    const char* reason;  // the start of the summary
};

const RefusedBatch kRefused[] = {
    {"ARangeOutsideTheSubnet", "", 0xC0A801FC, "从 192.168.1.252 起的"},  // .252 to .256
    {"NamesThatBreakTheRules", "模块{n}", 0xC0A8010A, "模块名包含了非法字符"},
};

class RefusedBatchDialog : public BatchDialog, public testing::WithParamInterface<RefusedBatch> {};

// The summary says why, 确定 stays disabled while the preview is empty, and nothing is sent.
TEST_P(RefusedBatchDialog, SaysWhyAndCannotBeSent) {
    MessageBoxRecorder boxes;
    QString summary;
    bool okEnabled = true;
    bool stayedOpen = false;
    Run([&](CBatchAddressDlg& dialog) {
        Set(dialog, IDC_BATCH_FIRST_IP, GetParam().firstIp);
        Set(dialog, IDC_BATCH_GATEWAY, 0xC0A80101);
        dialog.GetDlgItem<QLineEdit>(IDC_BATCH_NAME_TEMPLATE)
            ->setText(QString::fromUtf8(GetParam().nameTemplate));
        summary = dialog.GetDlgItem<QLabel>(IDC_BATCH_SUMMARY)->text();
        okEnabled = dialog.GetDlgItem<QPushButton>(IDOK)->isEnabled();
        QTest::keyClick(&dialog, Qt::Key_Return);
        stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(summary.startsWith(QString::fromUtf8(GetParam().reason))) << summary.toStdString();
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_TRUE(captures[0].Take().empty());
    EXPECT_TRUE(captures[1].Take().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedBatchDialog, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
