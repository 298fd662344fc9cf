#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/stepped_window.h"
#include "tests/ui/support/screenshot_language.h"
#include "ui/main_wnd.h"

namespace {

enum Column { kNumber, kName, kMac, kModel, kVersion, kIp, kMask, kGateway, kMode, kInterface };

constexpr int kTicksPerCycle = 10;
constexpr int kAutoScanTicks = 30;
constexpr int kAnswersWithinMs = 5000;
constexpr size_t kModules = 7;
const QString kSharedAddress = QStringLiteral("192.168.1.254");

// The real main window in the lab's PC namespace: link 1 has three modules on one factory
// address (the first of them by DHCP), link 2 four ordinary ones. The test steps the scan.
class ListMarksInTheLab : public LabTest {
protected:
    void TearDown() override {
        CancelPendingWatchers();
        m_window.reset();
        LabTest::TearDown();
    }

    bool OpenWindowOnAPlant() {
        if (!MakeLab(2)) {
            return false;
        }
        StartSimulator(1, {"--count", "3", "--seed", "61", "--address", "192.168.1.254"});
        m_silent = &StartSimulator(2, {"--count", "4", "--seed", "62"});
        if (!EnterPcNamespace()) {
            return false;
        }
        m_window = StartSteppedWindow();
        m_window->show();
        return true;
    }
    // One whole scan cycle, each request's answers awaited inside it, as a second between ticks
    // allows: which(record) names the modules expected to answer.
    bool RunCycle(const std::function<bool(size_t record)>& which) {
        m_window->OnStartScan();
        return StepCycle(which);
    }
    // The ticks of a cycle that has just started.
    bool StepCycle(const std::function<bool(size_t record)>& which) {
        for (int tick = 1; tick <= kTicksPerCycle; ++tick) {
            // Answers are stamped to the millisecond: this request's are told from the last ones
            // by a millisecond of their own.
            const qint64 before = QDateTime::currentMSecsSinceEpoch();
            if (!QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > before; },
                                 100)) {
                return false;
            }
            const qint64 since = before + 1;
            m_window->OnTimer(0);
            if (tick % 4 == 1 &&
                !QTest::qWaitFor([&] { return AnsweredSince(since, which); }, kAnswersWithinMs)) {
                return false;
            }
        }
        return true;
    }
    bool AnsweredSince(qint64 since, const std::function<bool(size_t record)>& which) const {
        if (m_window->m_devices.Count() < kModules || m_window->RowsWaiting()) {
            return false;
        }
        for (size_t record = 0; record < m_window->m_devices.Count(); ++record) {
            if (which(record) && m_window->Presence().LastAnswer(record) < since) {
                return false;
            }
        }
        return true;
    }
    static bool Every(size_t /*record*/) { return true; }
    bool OnSharedAddress(size_t record) const {
        return Text(static_cast<int>(record), kIp) == kSharedAddress;
    }
    // A whole cycle in which link 2's simulator no longer runs.
    bool SilenceLinkTwo() {
        m_silent->Stop();
        return RunCycle([&](size_t record) { return OnSharedAddress(record); });
    }
    QModelIndex Shown(int record, int column) const {
        const QAbstractItemModel* rows = m_window->m_list->model();
        const QString mac = m_window->m_list->GetItemText(record, kMac);
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, kMac).data().toString() == mac) {
                return rows->index(row, column);
            }
        }
        return {};
    }
    QColor Color(int record) const {
        return Shown(record, kName).data(Qt::ForegroundRole).value<QColor>();
    }
    QString Tip(int record) const { return Shown(record, kName).data(Qt::ToolTipRole).toString(); }
    QString Text(int record, int column) const {
        return m_window->m_list->GetItemText(record, column);
    }
    QString Pane(int id) const { return m_window->GetDlgItem<QLabel>(id)->text(); }
    bool PaneShows(int id, const QString& text) const {
        return QTest::qWaitFor([&] { return Pane(id) == text; }, 2000);
    }

    std::unique_ptr<CMainWnd> m_window;
    SimulatorRun* m_silent = nullptr;
};

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kRed(0xD0, 0x00, 0x00);

TEST_F(ListMarksInTheLab, ConflictsReachAndAModuleThatGoesSilentAndComesBack) {
    ASSERT_TRUE(OpenWindowOnAPlant());
    ASSERT_TRUE(RunCycle(Every));

    QStringList sharedStatic;
    for (int record = 0; record < 7; ++record) {
        const bool shared = Text(record, kIp) == kSharedAddress;
        const bool fixed = Text(record, kMode) == QStringLiteral("静态设置");
        EXPECT_EQ(Color(record) == kRed, shared && fixed) << record;
        if (shared && fixed) {
            sharedStatic.append(Text(record, kMac));
        }
        // The modules report addresses outside the links' 10.77.K.0/24.
        EXPECT_TRUE(Tip(record).contains(
            QStringLiteral("不在接口 %1 的网段内，网页可能无法打开").arg(Text(record, kInterface))))
            << Tip(record).toStdString();
    }
    ASSERT_EQ(sharedStatic.size(), 2) << "the DHCP module on the address is no conflict";
    for (int record = 0; record < 7; ++record) {
        if (Color(record) == kRed) {
            const QString other = sharedStatic[sharedStatic[0] == Text(record, kMac) ? 1 : 0];
            EXPECT_TRUE(
                Tip(record).startsWith(QStringLiteral("IP地址冲突：与 %1 相同").arg(other)));
        }
    }
    EXPECT_TRUE(PaneShows(IDC_STC_FOUND, QStringLiteral("已发现:7  冲突:2")));
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:0")));

    ASSERT_TRUE(SilenceLinkTwo());
    for (int record = 0; record < 7; ++record) {
        const bool linkTwo = Text(record, kIp) != kSharedAddress;
        EXPECT_EQ(Color(record) == kGrey, linkTwo) << record;
        EXPECT_EQ(Tip(record).contains(QStringLiteral("未应答，最后应答时间：")), linkTwo)
            << record;
    }
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:4")));
    EXPECT_EQ(m_window->m_list->GetItemCount(), 7) << "nothing is removed";
    EXPECT_EQ(Pane(IDC_STC_FOUND), QStringLiteral("已发现:7  冲突:2"));

    m_silent = &StartSimulator(2, {"--count", "4", "--seed", "62"});
    ASSERT_TRUE(RunCycle(Every));
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:0")));
    for (int record = 0; record < 7; ++record) {
        EXPECT_NE(Color(record), kGrey) << record;
    }
}

// With 自动扫描 a module that stops answering turns grey without a click.
TEST_F(ListMarksInTheLab, WithAutoScanAStoppedModuleTurnsGreyByItself) {
    ASSERT_TRUE(OpenWindowOnAPlant());
    ASSERT_TRUE(RunCycle(Every));
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:0")));
    auto* autoScan = m_window->GetDlgItem<QCheckBox>(IDC_CHK_AUTO_SCAN);
    QTest::mouseClick(autoScan, Qt::LeftButton);
    ASSERT_TRUE(autoScan->isChecked());
    m_silent->Stop();
    for (int tick = kTicksPerCycle; tick < kAutoScanTicks; ++tick) {
        m_window->OnTimer(0);
    }
    EXPECT_EQ(Pane(IDC_STC_SCAN), QStringLiteral("扫描完成")) << "idle until the thirtieth tick";
    ASSERT_TRUE(StepCycle([&](size_t record) { return OnSharedAddress(record); }));
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:4")));
    for (int record = 0; record < 7; ++record) {
        EXPECT_EQ(Color(record) == kGrey, Text(record, kIp) != kSharedAddress) << record;
    }
    QTest::mouseClick(autoScan, Qt::LeftButton);  // the choice is remembered: leave it off
}

// The README's picture of a list with marks; run by hand on a display (see the README).
TEST_F(ListMarksInTheLab, Screenshot) {
    const QString folder = qEnvironmentVariable("VEMO_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        GTEST_SKIP() << "set VEMO_SCREENSHOT_DIR and run on a display";
    }
    InstallScreenshotLanguage();
    ASSERT_TRUE(OpenWindowOnAPlant());
    m_window->move(0, 0);
    m_window->resize(m_window->width(), 330);
    ASSERT_TRUE(RunCycle(Every));
    ASSERT_TRUE(SilenceLinkTwo());
    m_window->m_list->SortItems(kIp, Qt::AscendingOrder);
    ASSERT_TRUE(
        PaneShows(IDC_STC_SILENT, QCoreApplication::translate("CMainWnd", "未应答:%1").arg(4)));
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
    }
    const QRect area = m_window->frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(ScreenshotPath(folder, "list-marks")));
}

}  // namespace
