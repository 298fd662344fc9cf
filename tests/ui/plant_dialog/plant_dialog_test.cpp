#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/dialog/list_control.h"
#include "protocol/plant/plant_records.h"
#include "res/resource_ids.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/recording_device_sink.h"
#include "tests/ui/support/device_test_support.h"
#include "tests/ui/support/loopback_capture.h"
#include "ui/plant_dlg.h"
#include "ui/plant_import.h"

namespace {

enum Column { kMac, kInterface, kCurrent, kPlanned, kAction };

class RecordingHistory : public IHistoryWriter {
public:
    void Write(const HistoryEntry& entry) override { entries.push_back(entry); }
    std::vector<HistoryEntry> entries;
};

// Three modules on two links (a loopback capture each) and a file that keeps the first, moves
// the second, lists one that is not there and leaves the third out.
class PlantDialog : public testing::Test {
protected:
    void SetUp() override {
        for (int link = 0; link < 2; ++link) {
            sockets[link].reset(captures[link].NewDeviceSocket(sink));
        }
        for (uint8_t i = 0; i < 3; ++i) {
            DeviceInfo_tag device;
            device.socket = sockets[i % 2].get();
            device.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(0x10 + i)};
            device.ipMode = 1;
            device.ip = NetworkOrder(10, 0, 0, static_cast<uint8_t>(10 + i));
            device.mask = NetworkOrder(255, 255, 255, 0);
            device.gateway = NetworkOrder(10, 0, 0, 1);
            SetText(device.name, "Dev");
            devices.AddOrUpdate(device);
        }
        plant.records = devices.Records();
        plant.modules = PlantModulesOf(plant.records, [this](const DeviceInfo_tag& device) {
            return std::string(device.socket == sockets[0].get() ? "lan1" : "lan2");
        });
        for (int i = 0; i < 2; ++i) {
            const PlantModule& module = plant.modules[static_cast<size_t>(i)];
            plant.rows.push_back({i + 2, module.mac, module.interface, 1, module.ip, module.mask,
                                  module.gateway, module.name});
        }
        plant.rows[1].ip = NetworkOrder(10, 0, 0, 50);
        plant.rows[1].name = "Press_2";
        plant.rows.push_back({4, {0x02, 0, 0, 0, 0, 0x99}, "lan1", 0, 0, 0, 0, "Gone"});
        Plan();
    }
    void TearDown() override { CancelPendingWatchers(); }

    void Plan() { plant.plan = MakePlantPlan(plant.rows, plant.modules); }

    int Run(const std::function<void(CPlantDlg&)>& act) {
        CPlantDlg dialog(plant);
        dialog.SetHistory(&history);
        dialog.SetVerification(
            &devices, [this] { ++scansStarted; }, [this] { return scanning; });
        WhenModal<CPlantDlg>([&](CPlantDlg* shown) {
            act(*shown);
            if (shown->isVisible()) {
                shown->EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }

    static CListCtrl* List(CPlantDlg& dialog) {
        return dialog.GetDlgItem<CListCtrl>(IDC_PLANT_LIST);
    }
    static QString Summary(CPlantDlg& dialog) {
        return dialog.GetDlgItem<QLabel>(IDC_PLANT_SUMMARY)->text();
    }
    // Waits, on the event loop, until the row's action reads `text`.
    static bool WaitForAction(CPlantDlg& dialog, int row, const QString& text) {
        for (int i = 0; i < 100 && List(dialog)->GetItemText(row, kAction) != text; ++i) {
            QTest::qWait(50);
        }
        return List(dialog)->GetItemText(row, kAction) == text;
    }

    LoopbackCapture captures[2];
    RecordingSink sink;  // the sockets only send here
    std::unique_ptr<CDeviceSocket> sockets[2];
    CDeviceTable devices;
    PlantImport plant;
    RecordingHistory history;
    int scansStarted = 0;
    bool scanning = true;
};

TEST_F(PlantDialog, ListsEveryModuleWithWhatItIsWhatIsPlannedAndTheAction) {
    Run([](CPlantDlg& dialog) {
        CListCtrl* list = List(dialog);
        ASSERT_EQ(list->GetItemCount(), 4);
        QStringList headers;
        for (int c = 0; c < 5; ++c) {
            headers << list->ColumnHeader(c);
        }
        EXPECT_EQ(headers, QStringList({QStringLiteral("模块MAC"), QStringLiteral("接口"),
                                        QStringLiteral("当前"), QStringLiteral("计划"),
                                        QStringLiteral("操作")}));
        QStringList actions;
        for (int row = 0; row < 4; ++row) {
            actions << list->GetItemText(row, kAction);
        }
        EXPECT_EQ(actions, QStringList({QStringLiteral("修改"), QStringLiteral("不变"),
                                        QStringLiteral("缺失"), QStringLiteral("未列出")}))
            << "the rows that change come first";
        EXPECT_EQ(list->GetItemText(0, kMac), QStringLiteral("02:00:00:00:00:11"));
        EXPECT_EQ(list->GetItemText(0, kInterface), QStringLiteral("lan2"));
        EXPECT_EQ(list->GetItemText(0, kCurrent),
                  QStringLiteral("Dev，静态设置 10.0.0.11/24，网关 10.0.0.1"));
        EXPECT_EQ(list->GetItemText(0, kPlanned),
                  QStringLiteral("【Press_2】，静态设置 【10.0.0.50】/24，网关 10.0.0.1"))
            << "the changed fields are marked";
        EXPECT_EQ(list->GetItemText(1, kPlanned),
                  QStringLiteral("Dev，静态设置 10.0.0.10/24，网关 10.0.0.1"));
        EXPECT_EQ(list->GetItemText(2, kCurrent), QString());
        EXPECT_EQ(list->GetItemText(2, kPlanned), QStringLiteral("Gone，自动获取"));
        EXPECT_EQ(list->GetItemText(3, kPlanned), QString());
        EXPECT_EQ(Summary(dialog), QStringLiteral("不变 1，修改 1，缺失 1，未列出 1"));
        EXPECT_TRUE(dialog.GetDlgItem<QPushButton>(IDOK)->isEnabled());
    });
}

TEST_F(PlantDialog, OkSendsOnlyTheChangeThroughItsLinkAndTheRowShowsItsVerification) {
    Run([&](CPlantDlg& dialog) {
        dialog.GetDlgItem<QPushButton>(IDOK)->click();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays to show the verification";
        EXPECT_EQ(scansStarted, 1);
        EXPECT_EQ(List(dialog)->GetItemText(0, kAction), QStringLiteral("已发送"));
        DeviceInfo_tag moved = plant.records[1];
        moved.ip = NetworkOrder(10, 0, 0, 50);
        SetText(moved.name, "Press_2");
        devices.AddOrUpdate(moved);  // the module's answer to the next scan
        EXPECT_TRUE(WaitForAction(dialog, 0, QStringLiteral("已生效")));
        EXPECT_EQ(List(dialog)->GetItemText(0, kCurrent),
                  QStringLiteral("Press_2，静态设置 10.0.0.50/24，网关 10.0.0.1"));
        EXPECT_EQ(Summary(dialog), QStringLiteral("已生效 1，未生效 0"));
        EXPECT_EQ(List(dialog)->GetItemText(1, kAction), QStringLiteral("不变"));
    });
    EXPECT_TRUE(SentCommands(captures[0]).empty()) << "nothing for the unchanged module";
    const std::vector<DeviceCommand> sent = SentCommands(captures[1]);
    ASSERT_EQ(sent.size(), 1u);
    const auto& command = std::get<SetNetworkCommand>(sent[0]);
    EXPECT_EQ(command.mac[5], 0x11);
    EXPECT_EQ(command.ip, NetworkOrder(10, 0, 0, 50));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(command.name.data())), "Press_2");
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(history.entries[0].interface, "lan2");
    EXPECT_EQ(history.entries[0].after,
              "static 10.0.0.50 mask 255.255.255.0 gateway 10.0.0.1, name Press_2");
}

TEST_F(PlantDialog, AModuleStillShowingItsOldStateWhenTheScanEndsIsNotApplied) {
    Run([&](CPlantDlg& dialog) {
        dialog.GetDlgItem<QPushButton>(IDOK)->click();
        scanning = false;
        EXPECT_TRUE(WaitForAction(dialog, 0, QStringLiteral("未生效")));
        EXPECT_EQ(Summary(dialog), QStringLiteral("已生效 0，未生效 1"));
    });
}

TEST_F(PlantDialog, CancelSendsNothing) {
    EXPECT_EQ(Run([](CPlantDlg& dialog) { dialog.GetDlgItem<QPushButton>(IDCANCEL)->click(); }),
              IDCANCEL);
    EXPECT_TRUE(captures[0].Take().empty());
    EXPECT_TRUE(captures[1].Take().empty());
    EXPECT_TRUE(history.entries.empty());
}

TEST_F(PlantDialog, ARefusedPlanNamesItsLinesAndCannotBeSent) {
    plant.rows[0].ip = plant.modules[2].ip;  // onto the unlisted module on the same link
    Plan();
    Run([](CPlantDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem<QPushButton>(IDOK)->isEnabled());
        EXPECT_EQ(Summary(dialog),
                  QStringLiteral("计划有 1 处错误，不能执行：\n第 2 行：02:00:00:00:00:10 与未列出"
                                 "的 02:00:00:00:00:12 的地址 10.0.0.12 相同"));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_TRUE(captures[0].Take().empty());
}

// Two cells behind two network cards: one address on each link is no conflict, and one already
// on a link is said while the rest of the plan goes out.
TEST_F(PlantDialog, SharedAddressesOnlyWarnWhenThePlanLeavesThemAlone) {
    plant.rows[1].ip = plant.rows[0].ip;        // the lan2 module onto the lan1 module's address
    plant.modules[2].ip = plant.modules[0].ip;  // and the lan1 one shares its address already
    plant.rows[1].gateway = NetworkOrder(10, 9, 0, 1);
    Plan();
    Run([](CPlantDlg& dialog) {
        EXPECT_EQ(Summary(dialog),
                  QStringLiteral("不变 1，修改 1，缺失 1，未列出 1\n"
                                 "第 2 行：模块 02:00:00:00:00:10 与未列出的 02:00:00:00:00:12 "
                                 "在同一接口上已共用地址 10.0.0.10（计划未修改二者）\n"
                                 "第 3 行：模块 02:00:00:00:00:11 的默认网关 10.9.0.1 不在子网 "
                                 "10.0.0.0/24 内"))
            << Summary(dialog).toStdString();
        dialog.GetDlgItem<QPushButton>(IDOK)->click();
    });
    EXPECT_TRUE(SentCommands(captures[0]).empty());
    const std::vector<DeviceCommand> sent = SentCommands(captures[1]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<SetNetworkCommand>(sent[0]).ip, NetworkOrder(10, 0, 0, 10));
}

// The module "Gone" was replaced by maintenance: the one unlisted module of its model on its link.
class PlantDialogReplacement : public PlantDialog {
protected:
    void SetUp() override {
        PlantDialog::SetUp();
        plant.rows[2].model = "VM100";
        plant.modules[2].model = "VM100";
        Plan();
    }
};

TEST_F(PlantDialogReplacement, ThePairIsShownAndSentOnlyWhenChosen) {
    Run([](CPlantDlg& dialog) {
        EXPECT_EQ(List(dialog)->GetItemText(2, kCurrent),
                  QStringLiteral("可由 02:00:00:00:00:12 替换：Dev，静态设置 10.0.0.12/24，网关 "
                                 "10.0.0.1"));
        EXPECT_EQ(List(dialog)->GetItemText(2, kAction), QStringLiteral("缺失"));
        EXPECT_TRUE(Summary(dialog).contains(
            QStringLiteral("第 4 行：02:00:00:00:00:99 缺失，可由 02:00:00:00:00:12 替换")))
            << Summary(dialog).toStdString();
        auto* replace = dialog.GetDlgItem<QCheckBox>(IDC_PLANT_REPLACE);
        EXPECT_EQ(replace->text(), QStringLiteral("替换缺失的模块"));
        EXPECT_TRUE(replace->isEnabled());
        EXPECT_FALSE(replace->isChecked()) << "off until chosen";
        dialog.GetDlgItem<QPushButton>(IDOK)->click();
    });
    EXPECT_TRUE(SentCommands(captures[0]).empty()) << "the replacement was not chosen";
    EXPECT_EQ(SentCommands(captures[1]).size(), 1u);
}

TEST_F(PlantDialogReplacement, ChosenTheReplacementGetsTheMissingRowAndIsVerified) {
    Run([&](CPlantDlg& dialog) {
        dialog.GetDlgItem<QCheckBox>(IDC_PLANT_REPLACE)->click();
        EXPECT_EQ(List(dialog)->GetItemText(2, kAction), QStringLiteral("替换"));
        dialog.GetDlgItem<QPushButton>(IDOK)->click();
        EXPECT_EQ(List(dialog)->GetItemText(2, kAction), QStringLiteral("已发送"));
        DeviceInfo_tag replaced = plant.records[2];
        replaced.ipMode = 0;
        SetText(replaced.name, "Gone");
        devices.AddOrUpdate(replaced);
        EXPECT_TRUE(WaitForAction(dialog, 2, QStringLiteral("已生效")));
        EXPECT_FALSE(dialog.GetDlgItem<QCheckBox>(IDC_PLANT_REPLACE)->isEnabled());
    });
    const std::vector<DeviceCommand> sent = SentCommands(captures[0]);
    ASSERT_EQ(sent.size(), 1u);
    const auto& command = std::get<SetNetworkCommand>(sent[0]);
    EXPECT_EQ(command.mac[5], 0x12);
    EXPECT_EQ(command.ipMode, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(command.name.data())), "Gone");
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[1].mac, "02:00:00:00:00:12");
}

TEST_F(PlantDialogReplacement, TwoCandidatesAreNamedAndNothingIsOffered) {
    plant.modules[0].model = "VM100";
    plant.rows[0].mac[5] = 0x77;  // the first module is unlisted now, of the same model
    plant.rows[0].ip = NetworkOrder(10, 0, 0, 60);
    Plan();
    Run([](CPlantDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem<QCheckBox>(IDC_PLANT_REPLACE)->isEnabled());
        EXPECT_TRUE(Summary(dialog).contains(QStringLiteral(
            "第 4 行：02:00:00:00:00:99 缺失，2 个同型号的模块可替换（02:00:00:00:00:10、"
            "02:00:00:00:00:12），未自动选择")))
            << Summary(dialog).toStdString();
    });
}

// The import reads no more of a file than a plant file may hold, so a file that never ends is
// refused as one that is too large, and a hostile cell as the window says it.
TEST(PlantImport, AFileBeyondWhatAPlantHasIsRefusedWithItsPlace) {
    QTemporaryDir folder;
    const QString cell = folder.path() + QStringLiteral("/cell.csv");
    QFile file(cell);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mac,ip,mask,gateway,ipMode\n" + QByteArray(10 << 20, 'a') + ",,,,dhcp\n");
    file.close();
    struct Case {
        QString path;
        QString problem;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/zero"),
         QStringLiteral("计划文件 /dev/zero 第 1 行第 1 列有误：文件大于 "
                        "64 MiB，不是计划文件\n没有发送任何设置。")},
        {cell, QStringLiteral("计划文件 %1 第 2 行第 1 列有误：单元格超过 1024 字节\n"
                              "没有发送任何设置。")
                   .arg(cell)},
    };
    for (const Case& c : cases) {
        const CDeviceTable devices;
        PlantImport plant;
        QString problem;
        EXPECT_FALSE(LoadPlantImport(
            c.path, devices, [](const DeviceInfo_tag&) { return std::string(); }, plant, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
