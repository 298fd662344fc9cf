// The window updating a plant in the lab: every module told to update gets its row and its own
// result, and ending the program while modules fetch asks first.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "firmware/update_service.h"
#include "platform/dialog/list_control.h"
#include "protocol/codec/device_info_text.h"
#include "res/resource_ids.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/stepped_window.h"
#include "tests/ui/support/screenshot_language.h"
#include "tools/devsim/module_identity.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"
#include "ui/update_report_wnd.h"

namespace {

constexpr size_t kFirmwareBytes = 100 * 1024 + 11;
constexpr int kFetchTimeoutMs = 60000;
constexpr int kResultColumn = 5;
constexpr int kProgressColumn = 4;
// A module shows 升级完成 once its end reply has gone unrepeated for the dally time and it has
// answered again after its restart.
constexpr int kCompletionMs = static_cast<int>(CUpdateTracking::Timeouts{}.dallyMs) + 15000;

// Takes the list by value, so the caller's arguments stay as they were, and appends the fault
// option with its value.
std::vector<std::string> Pausing(std::vector<std::string> arguments, const char* pause) {
    arguments.insert(arguments.end(), {"--fault", pause});
    return arguments;
}

class WindowUpdateInTheLab : public FirmwareInTheLab {
protected:
    void TearDown() override {
        CancelPendingWatchers();
        delete g_pUpdateDlg;
        g_pUpdateDlg = nullptr;
        g_pUpdateService = nullptr;
        delete g_pFirmwareImage;
        g_pFirmwareImage = nullptr;
        m_window.reset();  // its sockets close inside the lab
        FirmwareInTheLab::TearDown();
    }

    // The main window on the PC namespace's interfaces, its scan stepped by the test until it
    // has found `count` records.
    bool OpenWindowAndFind(int count) {
        if (!EnterPcNamespace()) {
            return false;
        }
        m_window = StartSteppedWindow();
        m_window->show();
        for (int tick = 0; tick < 10 && m_window->m_devices.Count() < static_cast<size_t>(count);
             ++tick) {
            m_window->OnTimer(0);
            QTest::qWait(100);
        }
        return QTest::qWaitFor(
            [&] {
                return m_window->m_devices.Count() >= static_cast<size_t>(count) &&
                       !m_window->RowsWaiting();
            },
            3000);
    }

    // The update dialog with the image loaded and the service started, as its buttons do.
    CUpdateDlg& Serve(const std::string& image, CUpdateTracking::Timeouts timeouts = {}) {
        g_pUpdateDlg = new CUpdateDlg(m_window.get());
        g_pUpdateDlg->SetFileChooser([image] { return QString::fromStdString(image); });
        g_pUpdateDlg->m_job.SetTimeouts(timeouts);
        g_pUpdateDlg->OnBrowse();
        g_pUpdateDlg->OnStartService();
        EXPECT_NE(g_pUpdateService, nullptr);
        return *g_pUpdateDlg;
    }

    CListCtrl& Report() const { return *g_pUpdateDlg->m_reportWnd->List(); }
    int RowOf(const DeviceInfo_tag& module, const char* interface) const {
        for (int row = 0; row < Report().GetItemCount(); ++row) {
            if (Report().GetItemText(row, 1).toStdString() == FormatMac(module.mac) &&
                Report().GetItemText(row, 0) == QLatin1String(interface)) {
                return row;
            }
        }
        return -1;
    }
    QString ResultOf(const DeviceInfo_tag& module, const char* interface) const {
        const int row = RowOf(module, interface);
        return row < 0 ? QStringLiteral("(no row)") : Report().GetItemText(row, kResultColumn);
    }
    bool WaitForResult(const DeviceInfo_tag& module, const char* interface, const QString& result,
                       int timeoutMs) const {
        return QTest::qWaitFor([&] { return ResultOf(module, interface) == result; }, timeoutMs);
    }

    // The service runs in this process: waiting for a simulator's lines pumps the event loop.
    static bool WaitForLog(const SimulatorRun& simulator, const char* event, size_t count,
                           int timeoutMs) {
        return QTest::qWaitFor([&] { return simulator.Lines(event).size() >= count; }, timeoutMs);
    }

    std::unique_ptr<CMainWnd> m_window;
};

// Three links carry 2 + 1 + 1 = 4 modules. The two on lan1 share an address, the one on lan2
// pauses and later resumes, and the one on lan3 is of another model and must stay at 不适用 (not
// applicable) throughout.
TEST_F(WindowUpdateInTheLab, ReportListShowsEachModulesOwnResultLive) {
    ASSERT_TRUE(MakeLab(3));
    StartSimulator(1, ModulesOfModel(1, "2", "71", "VM100"));  // two modules, one address
    SimulatorRun& halfway =
        StartSimulator(2, Pausing(ModulesOfModel(2, "1", "72", "VM100"), "pause-at=30720:6000"));
    StartSimulator(3, ModulesOfModel(3, "1", "73", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes);
    ASSERT_TRUE(OpenWindowAndFind(4));
    // The short stall limit lets the paused module's row reach 超时 (timed out) well within the 20
    // seconds allowed below.
    CUpdateDlg& dialog = Serve(image, {.stallMs = 1500, .neverAskedMs = 30000});
    dialog.OnUpdateAllDevices();
    ASSERT_EQ(Report().GetItemCount(), 4);
    EXPECT_EQ(ResultOf(MakeModule(0, 73), "lan3"), QStringLiteral("不适用"));

    const DeviceInfo_tag paused = MakeModule(0, 72);
    ASSERT_TRUE(WaitForResult(paused, "lan2", QStringLiteral("超时"), 20000))
        << ResultOf(paused, "lan2").toStdString();
    // The last character is cut off because toInt gives 0 for text that is not purely a number,
    // which would fail the lower bound.
    const int pct = Report().GetItemText(RowOf(paused, "lan2"), kProgressColumn).chopped(1).toInt();
    EXPECT_GE(pct, 25);
    EXPECT_LE(pct, 31);
    for (uint32_t i : {0u, 1u}) {
        // MakeModule with the simulator's seed and the module's index gives the record whose MAC
        // identifies the row.
        EXPECT_TRUE(WaitForResult(MakeModule(i, 71), "lan1", QStringLiteral("升级完成"), 20000))
            << ResultOf(MakeModule(i, 71), "lan1").toStdString();
    }
    EXPECT_EQ(ResultOf(MakeModule(0, 73), "lan3"), QStringLiteral("不适用"));

    // Its own requests after the pause bring it back, and it finishes.
    EXPECT_TRUE(WaitForResult(paused, "lan2", QStringLiteral("升级完成"), kFetchTimeoutMs))
        << ResultOf(paused, "lan2").toStdString();
    // The row can be complete before the simulator's own log line has arrived, so the log is
    // waited for separately.
    ASSERT_TRUE(WaitForLog(halfway, "update-done", 1, 5000));
    ExpectEachFetchedTheImage(halfway.Lines("update-done"));
}

// 升级完成 only once the module answers again at the image's version: 待确认 until then, 升级失败
// for one back on its old version (the tooltip names it), 未确认 for one never heard again.
TEST_F(WindowUpdateInTheLab, AModuleIsDoneOnlyOnceItAnswersAgainAtTheImagesVersion) {
    ASSERT_TRUE(MakeLab(3));
    StartSimulator(1, {"--count", "1", "--seed", "77", "--model", "VM100", "--address", "10.77.1.2",
                       "--restart-ms", "9000"});
    StartSimulator(2, Pausing(ModulesOfModel(2, "1", "78", "VM100"), "boot-old"));
    StartSimulator(3, Pausing(ModulesOfModel(3, "1", "79", "VM100"), "no-return"));
    const std::string image = WriteImage(20 * 1024);
    ASSERT_TRUE(OpenWindowAndFind(3));
    CUpdateDlg& dialog = Serve(image);
    dialog.m_campaign.confirmTimeout = QStringLiteral("15");
    dialog.OnUpdateAllDevices();
    ASSERT_EQ(Report().GetItemCount(), 3);

    const DeviceInfo_tag back = MakeModule(0, 77);
    ASSERT_TRUE(WaitForResult(back, "lan1", QStringLiteral("待确认"), kFetchTimeoutMs))
        << ResultOf(back, "lan1").toStdString();
    EXPECT_TRUE(WaitForResult(back, "lan1", QStringLiteral("升级完成"), kFetchTimeoutMs))
        << ResultOf(back, "lan1").toStdString();

    const DeviceInfo_tag bootedOld = MakeModule(0, 78);
    ASSERT_TRUE(WaitForResult(bootedOld, "lan2", QStringLiteral("升级失败"), kFetchTimeoutMs))
        << ResultOf(bootedOld, "lan2").toStdString();
    const QModelIndex cell = Report().model()->index(RowOf(bootedOld, "lan2"), kResultColumn);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(),
              QStringLiteral("重启后仍为 %1")
                  .arg(QString::fromStdString(FormatVersion(bootedOld.version))));

    EXPECT_TRUE(WaitForResult(MakeModule(0, 79), "lan3", QStringLiteral("未确认"), kFetchTimeoutMs))
        << ResultOf(MakeModule(0, 79), "lan3").toStdString();
    const QString counts = g_pUpdateDlg->m_reportWnd->CountsLine()->text();
    EXPECT_TRUE(counts.startsWith(QStringLiteral("升级完成 1 · "))) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QStringLiteral(" · 未确认 1"))) << counts.toStdString();
}

TEST_F(WindowUpdateInTheLab, ModuleStoppedHalfwayShowsFailedWhileTheOthersShowDone) {
    ASSERT_TRUE(MakeLab(2));
    SimulatorRun& whole = StartSimulator(1, ModulesOfModel(1, "2", "75", "VM100"));
    SimulatorRun& halfway =
        StartSimulator(2, Pausing(ModulesOfModel(2, "1", "76", "VM100"), "pause-at=30720:60000"));
    const std::string image = WriteImage(kFirmwareBytes);
    ASSERT_TRUE(OpenWindowAndFind(3));
    CUpdateDlg& dialog = Serve(image);
    dialog.OnUpdateAllDevices();
    ASSERT_TRUE(WaitForLog(whole, "update-done", 2, kFetchTimeoutMs));
    ASSERT_TRUE(WaitForLog(halfway, "update-pause", 1, kFetchTimeoutMs));
    for (uint32_t i : {0u, 1u}) {
        EXPECT_TRUE(
            WaitForResult(MakeModule(i, 75), "lan1", QStringLiteral("升级完成"), kCompletionMs));
    }
    EXPECT_EQ(ResultOf(MakeModule(0, 76), "lan2"), QStringLiteral("升级中"));

    dialog.OnStopService();
    EXPECT_EQ(ResultOf(MakeModule(0, 76), "lan2"), QStringLiteral("升级失败"));
    // The rows stay after the service stops, until the next update begins: starting and stopping
    // the service again redraws them with the same results.
    dialog.OnStartService();
    dialog.OnStopService();
    EXPECT_EQ(Report().GetItemCount(), 3) << "the rows stay after the service stops";
    EXPECT_EQ(ResultOf(MakeModule(0, 76), "lan2"), QStringLiteral("升级失败"));
    EXPECT_EQ(ResultOf(MakeModule(1, 75), "lan1"), QStringLiteral("升级完成"));
}

// A mixed plant: two modules done, one stopped halfway (its simulator ends), one of another
// model, and one that asked without being listed (it came up after the scan): not answered.
TEST_F(WindowUpdateInTheLab, TheReportWindowFollowsAWholeUpdateOfAMixedPlant) {
    ASSERT_TRUE(MakeLab(4));
    StartSimulator(1, ModulesOfModel(1, "2", "81", "VM100"));
    SimulatorRun& stopped =
        StartSimulator(2, Pausing(ModulesOfModel(2, "1", "82", "VM100"), "pause-at=30720:60000"));
    StartSimulator(3, ModulesOfModel(3, "1", "83", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes);
    ASSERT_TRUE(OpenWindowAndFind(4));
    SimulatorRun& unlisted = StartSimulator(4, ModulesOfModel(4, "1", "84", "VM100"));
    CUpdateDlg& dialog = Serve(image, {.stallMs = 1500, .neverAskedMs = 30000});
    CUpdateReportWnd& report = *dialog.m_reportWnd;
    EXPECT_FALSE(report.isVisible());
    // What the scan found before the update: the modules report their new version after it.
    const std::vector<DeviceInfo_tag> listedBefore = m_window->m_devices.Records();
    dialog.GetDlgItem<QPushButton>(IDC_BTN_UPDATE_ALL)->click();
    EXPECT_TRUE(report.isVisible()) << "the report opens as the update begins";
    EXPECT_TRUE(m_window->isEnabled()) << "and the list stays usable";

    ASSERT_TRUE(WaitForLog(stopped, "update-pause", 1, kFetchTimeoutMs));
    EXPECT_TRUE(report.CountsLine()->text().contains(QStringLiteral("不适用 1")));
    stopped.Stop();
    const DeviceInfo_tag halfway = MakeModule(0, 82);
    ASSERT_TRUE(WaitForResult(halfway, "lan2", QStringLiteral("超时"), 20000))
        << ResultOf(halfway, "lan2").toStdString();
    for (uint32_t i : {0u, 1u}) {
        EXPECT_TRUE(WaitForResult(MakeModule(i, 81), "lan1", QStringLiteral("升级完成"), 20000));
    }
    // No target reported its address: the service leaves it unanswered, and the module gives up.
    ASSERT_TRUE(WaitForLog(unlisted, "update-failed", 1, kFetchTimeoutMs));
    EXPECT_TRUE(unlisted.Lines("update-done").empty());
    const auto stranger = [&] {
        for (int row = 0; row < Report().GetItemCount(); ++row) {
            if (Report().GetItemText(row, 1) == QStringLiteral("未列出的设备")) {
                return row;
            }
        }
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int row = stranger();
            return row >= 0 && Report().GetItemText(row, kResultColumn) == QStringLiteral("未提供");
        },
        5000));
    const int row = stranger();
    EXPECT_EQ(Report().GetItemText(row, 0), QStringLiteral("lan4"));
    EXPECT_EQ(Report().GetItemText(row, 2), QStringLiteral("10.77.4.2"));
    EXPECT_EQ(Report().GetItemText(row, kProgressColumn), QString());
    EXPECT_EQ(Report().GetItemCount(), 5);
    EXPECT_EQ(report.CountsLine()->text(),
              QStringLiteral("升级完成 2 · 升级中 0 · 升级失败 0 · 超时 1 · 不适用 1"));

    // Its own export, through the save dialog that opens.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.csv"));
    QString title;
    WhenModal<QFileDialog>([&](QFileDialog* files) {
        title = files->windowTitle();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    report.findChild<QPushButton*>()->click();
    EXPECT_EQ(title, QStringLiteral("导出升级报告"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7) << "header, five rows and the empty end";
    EXPECT_EQ(
        lines[0],
        QStringLiteral("接口,模块MAC,IP地址,型号,进度,结果,升级前版本,时间,固件版本,固件SHA-256"));
    // Each row says when the report was taken, of which image, and the version before.
    const QString imageColumns =
        QStringLiteral(",%1,%2").arg(QString::fromStdString(dialog.m_job.ImageVersionText()),
                                     QString::fromStdString(dialog.m_job.ImageSha256()));
    const QRegularExpression taken(QStringLiteral(",\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    EXPECT_EQ(dialog.m_job.ImageSha256().size(), 64u);
    EXPECT_TRUE(lines.contains(QStringLiteral("lan4,未列出的设备,10.77.4.2,,,未提供,,") +
                               lines[1].section(u',', 7, 7) + imageColumns));
    for (int line = 1; line < 6; ++line) {
        EXPECT_TRUE(lines[line].endsWith(imageColumns)) << lines[line].toStdString();
        EXPECT_TRUE(taken.match(lines[line]).hasMatch()) << lines[line].toStdString();
    }
    // 升级前版本: what the module reported to the scan.
    for (int row = 0; row < Report().GetItemCount(); ++row) {
        const QString mac = Report().GetItemText(row, 1);
        for (const DeviceInfo_tag& listed : listedBefore) {
            if (QString::fromStdString(FormatMac(listed.mac)) == mac) {
                EXPECT_EQ(Report().GetItemText(row, 6),
                          QString::fromStdString(FormatVersion(listed.version)))
                    << mac.toStdString();
            }
        }
    }

    // An unlisted requester belongs to the update in which it asked: the next one starts
    // without its row.
    unlisted.Stop();
    dialog.OnStartService();
    dialog.GetDlgItem<QPushButton>(IDC_BTN_UPDATE_ALL)->click();
    EXPECT_EQ(stranger(), -1);
}

TEST_F(WindowUpdateInTheLab, EndingTheWindowDuringAnUpdateAsksFirstAndLosesNothing) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator =
        StartSimulator(1, Pausing(ModulesOfModel(1, "2", "77", "VM100"), "pause-at=30720:5000"));
    const std::string image = WriteImage(kFirmwareBytes);
    ASSERT_TRUE(OpenWindowAndFind(2));
    CUpdateDlg& dialog = Serve(image);
    dialog.OnUpdateAllDevices();
    ASSERT_TRUE(WaitForLog(simulator, "update-pause", 2, kFetchTimeoutMs));

    // Esc, then the window's close box: each asks, and 否 keeps everything running.
    std::vector<QString> questions;
    const auto answerNo = [&] {
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            questions.push_back(box->text());
            box->button(QMessageBox::No)->click();
        });
    };
    answerNo();
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    answerNo();
    m_window->close();
    ASSERT_EQ(questions.size(), 2u);
    for (const QString& question : questions) {
        EXPECT_EQ(question, QStringLiteral("有 2 个设备正在升级固件，确定要退出吗？"));
    }
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_NE(g_pUpdateService, nullptr);

    ASSERT_TRUE(WaitForLog(simulator, "update-done", 2, kFetchTimeoutMs));
    ExpectEachFetchedTheImage(simulator.Lines("update-done"));
    for (uint32_t i : {0u, 1u}) {
        EXPECT_TRUE(
            WaitForResult(MakeModule(i, 77), "lan1", QStringLiteral("升级完成"), kCompletionMs));
    }

    // Nothing fetching: Esc ends the window at once.
    MessageBoxRecorder boxes;
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(m_window->isVisible());
}

// The README's picture of the report window mid-update beside the list; run by hand on a
// display (see the README).
TEST_F(WindowUpdateInTheLab, Screenshot) {
    const QString folder = qEnvironmentVariable("VEMO_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        GTEST_SKIP() << "set VEMO_SCREENSHOT_DIR and run on a display";
    }
    InstallScreenshotLanguage();
    ASSERT_TRUE(MakeLab(3));
    StartSimulator(1, ModulesOfModel(1, "4", "91", "VM100"));
    SimulatorRun& paused =
        StartSimulator(2, Pausing(ModulesOfModel(2, "3", "92", "VM100"), "pause-at=61440:60000"));
    StartSimulator(3, ModulesOfModel(3, "2", "93", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes);
    ASSERT_TRUE(OpenWindowAndFind(9));
    m_window->move(0, 0);
    m_window->resize(m_window->width(), 620);
    CUpdateDlg& dialog = Serve(image);
    dialog.GetDlgItem<QPushButton>(IDC_BTN_UPDATE_ALL)->click();
    CUpdateReportWnd& report = *dialog.m_reportWnd;
    report.move(330, 230);
    ASSERT_TRUE(WaitForLog(paused, "update-pause", 3, kFetchTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return report.CountsLine()->text().startsWith(ScreenshotsInEnglish()
                                                              ? QStringLiteral("Updated 4")
                                                              : QStringLiteral("升级完成 4"));
        },
        kFetchTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
    }
    const QRect area = m_window->frameGeometry().united(report.frameGeometry());
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(ScreenshotPath(folder, "update-report")));
}

}  // namespace
