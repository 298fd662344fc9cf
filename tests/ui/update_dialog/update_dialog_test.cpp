#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/sha256.h"
#include "firmware/update_service.h"
#include "history/campaign_journal.h"
#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/support/modal_helpers.h"
#include "tests/ui/support/device_test_support.h"
#include "tests/ui/support/idle_main_window.h"
#include "tests/ui/support/loopback_capture.h"
#include "tools/testkit/image_builder.h"
#include "ui/history_dlg.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"
#include "ui/update_questions.h"
#include "ui/update_report_wnd.h"

namespace {

struct EnableStates {
    bool browse;
    bool start;
    bool stop;
    bool updateAll;
    friend bool operator==(const EnableStates&, const EnableStates&) = default;
};

std::ostream& operator<<(std::ostream& out, const EnableStates& s) {
    return out << "browse " << s.browse << " start " << s.start << " stop " << s.stop
               << " update-all " << s.updateAll;
}

constexpr int kHistoryResult = 10;  // the history dialog's 结果 column

constexpr EnableStates kStopped{true, false, false, false};
constexpr EnableStates kLoaded{true, true, false, false};
constexpr EnableStates kServing{false, false, true, true};

// The main window (no interfaces, two loopback device sockets) hosts the service's status pane
// and the socket list; image files are made by the test kit.
class UpdateDialog : public testing::Test {
protected:
    void SetUp() override {
        window = NewIdleMainWindow();
        window->m_sockets.m_sockets.push_back(capture.NewDeviceSocket(*window));
        window->m_sockets.m_sockets.push_back(capture.NewDeviceSocket(*window));
        goodImageBytes = testkit::ImageBuilder()
                             .Description("\xB2\xE2\xCA\xD4\xB9\xCC\xBC\xFE")  // 测试固件
                             .Version(1, 2, 3)
                             .HeaderBlock(std::vector<uint8_t>(128, 0x11))
                             .Firmware(std::vector<uint8_t>(3000, 0x22))
                             .ApplicableModel("M100")
                             .Build();
        goodImage = Write("good.bin", goodImageBytes);
        badImage = Write(
            "bad.bin", testkit::ImageBuilder()
                           .Version(4, 5, 6)
                           .BadCrcSection(testkit::kFirmwareSection, std::vector<uint8_t>(64, 0x33))
                           .Build());
    }

    void TearDown() override {
        delete g_pUpdateDlg;
        g_pUpdateDlg = nullptr;
        g_pUpdateService = nullptr;
        delete g_pFirmwareImage;
        g_pFirmwareImage = nullptr;
        window.reset();
    }

    QString Write(const char* name, const std::vector<uint8_t>& bytes) {
        const QString path = files.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Opens the window's update dialog as its button does; act works on it while it is open.
    void Open(const std::function<void(CUpdateDlg&)>& act) {
        stayedOpen = false;
        WhenModal<CUpdateDlg>([&](CUpdateDlg* shown) {
            shown->SetPreferredServicePort(0);  // off the host's fixed port
            act(*shown);
            if (shown->isVisible()) {
                stayedOpen = true;
                shown->EndDialog(IDCANCEL);
            }
        });
        window->GetDlgItem<QPushButton>(IDC_BTN_FIRMWARE_SERVICE)->click();
    }

    static EnableStates States(CUpdateDlg& dialog) {
        const auto enabled = [&](int id) { return dialog.GetDlgItem(id)->isEnabled(); };
        return {enabled(IDC_BTN_BROWSE), enabled(IDC_BTN_START_SERVICE),
                enabled(IDC_BTN_STOP_SERVICE), enabled(IDC_BTN_UPDATE_ALL)};
    }
    static void Choose(CUpdateDlg& dialog, const QString& path) {
        dialog.SetFileChooser([path] { return path; });
        dialog.GetDlgItem<QPushButton>(IDC_BTN_BROWSE)->click();
    }
    static void Click(CUpdateDlg& dialog, int id) { dialog.GetDlgItem<QPushButton>(id)->click(); }
    static QString PathShown(CUpdateDlg& dialog) {
        return dialog.GetDlgItem<QLineEdit>(IDC_EDIT_FILE_PATH)->text();
    }
    static QString InfoShown(CUpdateDlg& dialog) {
        return dialog.GetDlgItem<QPlainTextEdit>(IDC_EDIT_FILE_INFO)->toPlainText();
    }

    std::vector<DeviceCommand> Sent() { return SentCommands(capture); }

    QTemporaryDir files;
    std::vector<uint8_t> goodImageBytes;
    QString goodImage;
    QString badImage;
    LoopbackCapture capture;
    std::unique_ptr<CMainWnd> window;
    bool stayedOpen = false;
};

TEST_F(UpdateDialog, EnableRulesFollowTheImageAndTheService) {
    std::vector<EnableStates> seen;
    Open([&](CUpdateDlg& dialog) {
        seen.push_back(States(dialog));
        Choose(dialog, goodImage);
        seen.push_back(States(dialog));
        Click(dialog, IDC_BTN_START_SERVICE);
        seen.push_back(States(dialog));
        Click(dialog, IDC_BTN_STOP_SERVICE);
        seen.push_back(States(dialog));
        Choose(dialog, badImage);
        seen.push_back(States(dialog));
    });
    EXPECT_EQ(seen, (std::vector<EnableStates>{kStopped, kLoaded, kServing, kLoaded, kStopped}));
}

// The program's own chooser: the file dialog that "..." opens, filled in as the operator does.
TEST_F(UpdateDialog, BrowseOpensTheFileDialogForBinFilesAndLoadsTheChosenOne) {
    QStringList filters;
    QString suggested;
    Open([&](CUpdateDlg& dialog) {
        WhenModal<QFileDialog>([&](QFileDialog* files) {
            filters = files->nameFilters();
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            suggested = name->text();
            name->setText(goodImage);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Click(dialog, IDC_BTN_BROWSE);
        EXPECT_EQ(PathShown(dialog), goodImage);
        EXPECT_EQ(States(dialog), kLoaded);
    });
    EXPECT_EQ(filters, QStringList{QStringLiteral("固件更新文件 (*.bin)")});
    EXPECT_EQ(suggested, QStringLiteral("*.bin"));
}

// The program runs the main window modally: the report window beside it must still take input.
TEST_F(UpdateDialog, TheReportWindowTakesClicksWhileTheMainWindowRunsModally) {
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(QApplication::activeModalWidget(), window.get());
    g_pUpdateDlg = new CUpdateDlg(window.get());
    CUpdateReportWnd& report = *g_pUpdateDlg->m_reportWnd;
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    // Through the window system, as a real click arrives, so that a blocked window drops it.
    QHeaderView* header = report.List()->horizontalHeader();
    const QPoint onSection(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(report.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      header->viewport()->mapTo(&report, onSection));
    EXPECT_EQ(report.List()->SortColumn(), 1) << "the click reached the report's header";
}

TEST_F(UpdateDialog, ServiceWithoutAnImageStillAllowsOnlyStopAndUpdateAll) {
    CUpdateJob job;
    ASSERT_TRUE(
        job.ServeOnEventLoop(FirmwareImage_tag{}, 0));  // serves its own copy; no image is loaded
    g_pUpdateService = job.EventLoopService();
    EnableStates seen{};
    Open([&](CUpdateDlg& dialog) { seen = States(dialog); });
    EXPECT_EQ(seen, kServing);
    g_pUpdateService = nullptr;
}

TEST_F(UpdateDialog, LoadingShowsThePathAndTheDecodedInfo) {
    QString path;
    QString info;
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        path = PathShown(dialog);
        info = InfoShown(dialog);
    });
    EXPECT_EQ(path, goodImage);
    EXPECT_TRUE(info.contains(QStringLiteral("测试固件"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("软件版本:1.2.3"))) << info.toStdString();
    EXPECT_TRUE(info.endsWith(
        QStringLiteral("\nSHA-256: %1\n").arg(QString::fromStdString(Sha256Hex(goodImageBytes)))))
        << info.toStdString();
    EXPECT_FALSE(info.contains(QLatin1Char('\r')));
    ASSERT_NE(g_pFirmwareImage, nullptr);
    EXPECT_TRUE(g_pFirmwareImage->firmware.present);
}

TEST_F(UpdateDialog, CancellingTheFileDialogChangesNothing) {
    QString pathBefore, pathAfter, infoBefore, infoAfter;
    const FirmwareImage_tag* imageBefore = nullptr;
    EnableStates statesAfter{};
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        pathBefore = PathShown(dialog);
        infoBefore = InfoShown(dialog);
        imageBefore = g_pFirmwareImage;
        Choose(dialog, QString());
        pathAfter = PathShown(dialog);
        infoAfter = InfoShown(dialog);
        statesAfter = States(dialog);
    });
    EXPECT_EQ(pathAfter, pathBefore);
    EXPECT_EQ(infoAfter, infoBefore);
    EXPECT_EQ(g_pFirmwareImage, imageBefore);
    EXPECT_EQ(statesAfter, kLoaded);
}

TEST_F(UpdateDialog, ABadFileShowsTheLinesBeforeTheFaultAndLeavesNoImage) {
    QString info;
    EnableStates states{};
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Choose(dialog, badImage);
        info = InfoShown(dialog);
        states = States(dialog);
    });
    EXPECT_EQ(info, QStringLiteral("软件版本:4.5.6\n文件数据错误\n"));
    EXPECT_EQ(g_pFirmwareImage, nullptr);
    EXPECT_EQ(states, kStopped);
}

TEST_F(UpdateDialog, StartingShowsTheServicesLineInTheMainWindow) {
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
    });
    ASSERT_NE(g_pUpdateService, nullptr);
    EXPECT_NE(g_pUpdateService->boundPort, 0u);
    EXPECT_EQ(window->ServiceStatusText(), QStringLiteral("固件更新服务已启动"));
    const QLabel* pane = window->GetDlgItem<QLabel>(IDC_STC_SERVICE);
    for (int i = 0; i < 100 && pane->text().isEmpty(); ++i) {
        QTest::qWait(10);  // the pane catches up at the screen's pace
    }
    EXPECT_EQ(pane->text(), QStringLiteral("固件更新服务已启动"));
}

TEST_F(UpdateDialog, ReopeningWhileTheServiceRunsShowsTheSameDialogPathAndInfo) {
    CUpdateDlg* first = nullptr;
    QString path, info;
    Open([&](CUpdateDlg& dialog) {
        first = &dialog;
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        path = PathShown(dialog);
        info = InfoShown(dialog);
    });
    ASSERT_NE(g_pUpdateService, nullptr) << "closing the dialog leaves the service running";
    Open([&](CUpdateDlg& dialog) {
        EXPECT_EQ(&dialog, first);
        EXPECT_EQ(PathShown(dialog), path);
        EXPECT_EQ(InfoShown(dialog), info);
        EXPECT_EQ(States(dialog), kServing);
    });
    EXPECT_EQ(g_pUpdateDlg, first);
}

TEST_F(UpdateDialog, UpdateAllGoesThroughEverySocketAndCloses) {
    bool serving = false;
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        serving = g_pUpdateService != nullptr;
        Click(dialog, IDC_BTN_UPDATE_ALL);
    });
    ASSERT_TRUE(serving);
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(g_pUpdateDlg->result(), IDOK) << "closes as its OK command does";
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const DeviceCommand& command : sent) {
        const auto& all = std::get<UpdateAllCommand>(command);
        EXPECT_EQ(all.port, g_pUpdateService->boundPort);
        EXPECT_EQ(all.version, (std::array<uint8_t, 3>{1, 2, 3}));
    }
    EXPECT_NE(g_pUpdateService, nullptr);
}

TEST_F(UpdateDialog, UpdateAllWithoutASocketListDoesNothingAndStaysOpen) {
    CDeviceSocketList* sockets = g_pDeviceSockets;
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        g_pDeviceSockets = nullptr;
        Click(dialog, IDC_BTN_UPDATE_ALL);
        g_pDeviceSockets = sockets;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace

namespace {

// Three listed modules of the image's model: two older than the image's 1.2.3, one current.
void ListModules(CMainWnd& window) {
    const std::array<uint8_t, 3> versions[] = {{1, 0, 0}, {1, 2, 3}, {0, 9, 0}};
    for (uint8_t i = 0; i < 3; ++i) {
        DeviceInfo_tag module;
        module.socket = window.m_sockets.m_sockets[i % 2];
        module.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(0x30 + i)};
        module.ip = NetworkOrder(10, 0, 0, static_cast<uint8_t>(10 + i));
        SetText(module.model, "M100");
        module.version = versions[i];
        window.AddDevice(module);
    }
}

void WriteField(CUpdateDlg& dialog, int id, const char* text) {
    dialog.GetDlgItem<QLineEdit>(id)->setText(QLatin1String(text));
}

}  // namespace

TEST_F(UpdateDialog, TheCampaignFieldsChooseWhoIsToldAndHowMany) {
    ListModules(*window);
    const CUpdateTracking* tracking = nullptr;
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        WriteField(dialog, IDC_EDIT_MAX_PARALLEL, "1");
        Click(dialog, IDC_BTN_UPDATE_ALL);
        tracking = &dialog.m_job.Tracking();
    });
    EXPECT_FALSE(stayedOpen);
    // One older module at a time, by update-one; the current one is left alone.
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<UpdateOneCommand>(sent[0]).mac[5], 0x30);
    ASSERT_NE(tracking, nullptr);
    ASSERT_EQ(tracking->Count(), 2u) << "the told one and the current one; the other waits";
    size_t current = 0;
    for (size_t i = 0; i < tracking->Count(); ++i) {
        current += tracking->Outcome(i).result == UpdateResult::Current ? 1 : 0;
    }
    EXPECT_EQ(current, 1u);
}

TEST_F(UpdateDialog, ReinstallTellsTheCurrentModuleTooAndAnUnusableFieldSendsNothing) {
    ListModules(*window);
    MessageBoxRecorder boxes;
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        WriteField(dialog, IDC_EDIT_MAX_FAIL, "many");
        Click(dialog, IDC_BTN_UPDATE_ALL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("失败上限须为正整数（如 5）或百分比（如 10%），或留空")});
    EXPECT_TRUE(Sent().empty());

    Open([&](CUpdateDlg& dialog) {
        WriteField(dialog, IDC_EDIT_MAX_FAIL, "");
        dialog.GetDlgItem<QCheckBox>(IDC_CHK_REINSTALL)->setChecked(true);
        Click(dialog, IDC_BTN_UPDATE_ALL);
    });
    EXPECT_FALSE(stayedOpen);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u) << "nobody left alone: update-all on both sockets";
    EXPECT_TRUE(std::holds_alternative<UpdateAllCommand>(sent[0]));
}

TEST_F(UpdateDialog, TheReportRetriesTheModulesThatTimedOutAndOpensTheHistory) {
    ListModules(*window);
    CUpdateDlg* shown = nullptr;
    Open([&](CUpdateDlg& dialog) {
        shown = &dialog;
        dialog.m_job.SetTimeouts({.stallMs = 200, .neverAskedMs = 200});
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        WriteField(dialog, IDC_EDIT_MAX_PARALLEL, "");
        Click(dialog, IDC_BTN_UPDATE_ALL);
    });
    ASSERT_NE(shown, nullptr);
    Sent();  // the update-one of each older module (one is current)
    CUpdateReportWnd& report = *shown->m_reportWnd;
    const auto button = [&](const char* text) {
        for (QPushButton* candidate : report.findChildren<QPushButton*>()) {
            if (candidate->text() == QString::fromUtf8(text)) {
                return candidate;
            }
        }
        return static_cast<QPushButton*>(nullptr);
    };
    // The timeouts "历史记录…" lists, the service still running.
    const auto historyTimeouts = [&] {
        int timeouts = -1;
        WhenModal<CHistoryDlg>([&](CHistoryDlg* history) {
            const CListCtrl* rows = history->GetDlgItem<CListCtrl>(IDC_HISTORY_LIST);
            timeouts = 0;
            for (int row = 0; row < rows->GetItemCount(); ++row) {
                timeouts += rows->GetItemText(row, kHistoryResult) == QStringLiteral("timeout");
            }
            history->GetDlgItem<QPushButton>(IDCANCEL)->click();
        });
        button("历史记录…")->click();
        return timeouts;
    };
    const int earlier = historyTimeouts();  // other tests' updates share the history
    QPushButton* retry = button("重试失败的设备");
    ASSERT_NE(retry, nullptr);
    // Nobody asks: both older modules time out, and the retry is offered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return retry->isEnabled(); }, 5000));
    EXPECT_EQ(historyTimeouts(), earlier + 2) << "written as the report shows them";
    retry->click();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const DeviceCommand& command : sent) {
        EXPECT_TRUE(std::holds_alternative<UpdateOneCommand>(command));
    }
    const CUpdateTracking& tracking = shown->m_job.Tracking();
    for (size_t i = 0; i < tracking.Count(); ++i) {
        if (tracking.Outcome(i).result != UpdateResult::Current) {
            EXPECT_EQ(shown->m_job.Attempts(i), 2u) << i;
        }
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return retry->isEnabled(); }, 5000));
    EXPECT_EQ(historyTimeouts(), earlier + 4) << "each attempt has its own entry";
    EXPECT_TRUE(shown->m_job.Serving());
}

// With an image loaded, a row of its model says in its tooltip what an update would do to it.
TEST_F(UpdateDialog, TheMainListsTooltipSaysWhetherAModuleWouldBeUpdated) {
    ListModules(*window);
    window->ShowNewRows();
    const auto tip = [&](int row) {  // rows in the order found, before any sorting
        const QAbstractItemModel* rows = window->m_list->model();
        return rows->data(rows->index(row, 0), Qt::ToolTipRole).toString();
    };
    EXPECT_FALSE(tip(0).contains(QStringLiteral("更新"))) << "no image yet";
    Open([&](CUpdateDlg& dialog) { Choose(dialog, goodImage); });
    EXPECT_TRUE(tip(0).contains(QStringLiteral("将从 1.0.0 更新到 1.2.3"))) << tip(0).toStdString();
    EXPECT_TRUE(tip(1).contains(QStringLiteral("已是最新（1.2.3），不会更新")))
        << tip(1).toStdString();
    Open([&](CUpdateDlg& dialog) {
        dialog.GetDlgItem<QCheckBox>(IDC_CHK_REINSTALL)->setChecked(true);
        dialog.UpdateData(true);
    });
    EXPECT_TRUE(tip(1).contains(QStringLiteral("将重新安装"))) << tip(1).toStdString();
}

// The window's campaign is journaled: the report names it; 暂停 tells nobody new and the untold
// are skipped, leaving it paused once the service stops; 中止 ends it at once.
TEST_F(UpdateDialog, TheReportPausesOrAbortsTheJournaledCampaign) {
    for (const char* action : {"暂停", "中止"}) {
        SCOPED_TRACE(action);
        ListModules(*window);
        CUpdateDlg* shown = nullptr;
        Open([&](CUpdateDlg& dialog) {
            shown = &dialog;
            dialog.m_job.SetTimeouts({.stallMs = 60000, .neverAskedMs = 60000});
            Choose(dialog, goodImage);
            if (g_pUpdateService == nullptr) {
                Click(dialog, IDC_BTN_START_SERVICE);
            }
            WriteField(dialog, IDC_EDIT_MAX_PARALLEL, "1");
            Click(dialog, IDC_BTN_UPDATE_ALL);
        });
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Sent().size(), 1u) << "one wave of one";
        CUpdateReportWnd& report = *shown->m_reportWnd;
        CCampaignJournal journal(window->m_history);
        std::vector<CampaignSummary> campaigns;
        QString reason;
        ASSERT_TRUE(journal.List(campaigns, reason)) << reason.toStdString();
        ASSERT_FALSE(campaigns.empty());
        const int64_t id = campaigns.front().id;
        EXPECT_EQ(report.windowTitle(), QStringLiteral("升级报告 - 任务 %1").arg(id));
        EXPECT_EQ(campaigns.front().state, CampaignState::Running);
        EXPECT_EQ(campaigns.front().frontEnd, "vemo");

        QPushButton* button = nullptr;
        for (QPushButton* candidate : report.findChildren<QPushButton*>()) {
            button = candidate->text() == QString::fromUtf8(action) ? candidate : button;
        }
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        const CUpdateTracking& tracking = shown->m_job.Tracking();
        std::map<UpdateResult, size_t> results;
        if (std::string(action) == "暂停") {
            EXPECT_FALSE(button->isEnabled()) << "paused once";
            EXPECT_TRUE(shown->m_job.Serving()) << "the module told is still served";
            Open([&](CUpdateDlg& dialog) { Click(dialog, IDC_BTN_STOP_SERVICE); });
            for (size_t i = 0; i < tracking.Count(); ++i) {
                ++results[tracking.Outcome(i).result];
            }
            EXPECT_EQ(results, (std::map<UpdateResult, size_t>{{UpdateResult::Failed, 1},
                                                               {UpdateResult::Current, 1},
                                                               {UpdateResult::Skipped, 1}}));
        } else {
            EXPECT_FALSE(shown->m_job.Serving());
            EXPECT_EQ(g_pUpdateService, nullptr);
            for (size_t i = 0; i < tracking.Count(); ++i) {
                ++results[tracking.Outcome(i).result];
            }
            EXPECT_EQ(results, (std::map<UpdateResult, size_t>{{UpdateResult::Interrupted, 1},
                                                               {UpdateResult::Current, 1},
                                                               {UpdateResult::Skipped, 1}}));
        }
        campaigns.clear();
        ASSERT_TRUE(journal.List(campaigns, reason));
        EXPECT_EQ(campaigns.front().state,
                  std::string(action) == "暂停" ? CampaignState::Paused : CampaignState::Aborted);
        Sent();
    }
}

// Ending the program during a campaign asks; 是 leaves it paused in the journal, for a resume.
TEST_F(UpdateDialog, EndingDuringACampaignPausesItAfterYes) {
    ListModules(*window);
    Open([&](CUpdateDlg& dialog) {
        dialog.m_job.SetTimeouts({.stallMs = 60000, .neverAskedMs = 60000});
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        WriteField(dialog, IDC_EDIT_MAX_PARALLEL, "1");
        Click(dialog, IDC_BTN_UPDATE_ALL);
    });
    ASSERT_NE(g_pUpdateDlg, nullptr);
    Sent();
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(MayEndWhileUpdating());
    EXPECT_TRUE(g_pUpdateDlg->m_job.Paused());
    EXPECT_TRUE(Sent().empty()) << "nobody new is told";
    CCampaignJournal journal(window->m_history);
    std::vector<CampaignSummary> campaigns;
    QString reason;
    ASSERT_TRUE(journal.List(campaigns, reason)) << reason.toStdString();
    ASSERT_EQ(campaigns.size(), 1u);
    EXPECT_EQ(campaigns.front().state, CampaignState::Paused);
}

// A canary of one is told alone; a hold without a canary is refused with nothing sent.
TEST_F(UpdateDialog, TheCanaryFieldsTellTheCanaryFirst) {
    ListModules(*window);
    QString refused;
    Open([&](CUpdateDlg& dialog) {
        Choose(dialog, goodImage);
        Click(dialog, IDC_BTN_START_SERVICE);
        WriteField(dialog, IDC_EDIT_HOLD, "30");
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            refused = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        Click(dialog, IDC_BTN_UPDATE_ALL);
        EXPECT_TRUE(Sent().empty());
        WriteField(dialog, IDC_EDIT_CANARY, "1");
        Click(dialog, IDC_BTN_UPDATE_ALL);
    });
    EXPECT_EQ(refused,
              QStringLiteral("观察秒数须为 0 至 86400 之间的整数，且须先填先行升级数，或留空"));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "the canary alone";
    EXPECT_TRUE(std::holds_alternative<UpdateOneCommand>(sent.front()));
}
