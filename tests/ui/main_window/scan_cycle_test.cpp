#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include "platform/dialog/list_control.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "tests/ui/support/loopback_capture.h"

namespace {

struct Tick {
    bool sent;
    int scanDelay;
    const char* pane;
};

// One scan of ten ticks, as one socket and the scan pane see it.
constexpr Tick kScanTicks[] = {
    {true, 3, "正在扫描9"},  {false, 2, "正在扫描8"}, {false, 1, "正在扫描7"},
    {false, 0, "正在扫描6"}, {true, 3, "正在扫描5"},  {false, 2, "正在扫描4"},
    {false, 1, "正在扫描3"}, {false, 0, "正在扫描2"}, {true, 3, "正在扫描1"},
    {false, 2, "扫描完成"},
};

class ScanCycle : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        socket = capture.NewDeviceSocket(*window);
        window->m_sockets.m_sockets.push_back(socket);  // the list owns it from here
        window->OnStartScan();
    }

    void ExpectTicks(std::span<const Tick> ticks) {
        int number = 1;
        for (const Tick& tick : ticks) {
            window->OnTimer(1);
            EXPECT_EQ(capture.Take().size(), tick.sent ? 1u : 0u) << "tick " << number;
            EXPECT_EQ(socket->m_nScanDelay, tick.scanDelay) << "tick " << number;
            EXPECT_EQ(PaneText(IDC_STC_SCAN), QString::fromUtf8(tick.pane)) << "tick " << number;
            ++number;
        }
    }

    void Click(int id) { QTest::mouseClick(window->GetDlgItem(id), Qt::LeftButton); }

    LoopbackCapture capture;
    CDeviceSocket* socket = nullptr;
};

TEST_F(MainWindowTest, StartsScanningAtOnceWithAnEmptyScanPane) {
    EXPECT_TRUE(PaneText(IDC_STC_SCAN).isEmpty());
    EXPECT_TRUE(PaneText(IDC_STC_FOUND).isEmpty());
    EXPECT_TRUE(PaneText(IDC_STC_SERVICE).isEmpty());
    window->OnTimer(1);
    EXPECT_EQ(PaneText(IDC_STC_SCAN), QStringLiteral("正在扫描9")) << "a whole cycle began";
}

TEST_F(ScanCycle, TenTicksSendOnTheFirstFifthAndNinthThenStop) {
    ExpectTicks(kScanTicks);
    EXPECT_EQ(socket->m_bScan, 0);
    window->OnTimer(1);  // idle ticks send nothing and keep the pane
    EXPECT_TRUE(capture.Take().empty());
    EXPECT_EQ(PaneText(IDC_STC_SCAN), QStringLiteral("扫描完成"));
}

TEST_F(ScanCycle, StartDuringAScanRestartsTheCountAndSendsOnTheNextTick) {
    ExpectTicks(std::span(kScanTicks).first(2));
    Click(IDC_BTN_START_SCAN);
    EXPECT_EQ(socket->m_bScan, 1);
    EXPECT_EQ(socket->m_nScanDelay, 0);
    ExpectTicks(kScanTicks);
}

TEST_F(ScanCycle, StopEndsTheScanAndWritesCompleteEvenWhenIdle) {
    ExpectTicks(std::span(kScanTicks).first(3));
    Click(IDC_BTN_STOP_SCAN);
    EXPECT_EQ(socket->m_bScan, 0);
    EXPECT_EQ(PaneText(IDC_STC_SCAN), QStringLiteral("扫描完成"));
    window->GetDlgItem<QLabel>(IDC_STC_SCAN)->setText(QStringLiteral("other"));
    Click(IDC_BTN_STOP_SCAN);
    EXPECT_EQ(PaneText(IDC_STC_SCAN), QStringLiteral("扫描完成"));
    window->OnTimer(1);
    EXPECT_TRUE(capture.Take().empty());
}

TEST_F(ScanCycle, RefreshEmptiesTheListKeepsTheFoundCountAndStartsANewScan) {
    DeviceInfo_tag device;
    device.socket = socket;
    for (uint8_t last : {1, 2}) {
        device.mac = {0, 1, 2, 3, 4, last};
        window->AddDevice(device);
    }
    ASSERT_TRUE(WaitForNewRows(*window));
    ExpectTicks(std::span(kScanTicks).first(4));
    Click(IDC_BTN_REFRESH);
    EXPECT_EQ(window->m_list->GetItemCount(), 0);
    EXPECT_EQ(window->m_devices.Count(), 0u);
    EXPECT_EQ(PaneText(IDC_STC_FOUND), QStringLiteral("已发现:2"));
    ExpectTicks(std::span(kScanTicks).first(1));  // a new cycle from its first tick

    device.mac = {9, 9, 9, 9, 9, 9};
    window->AddDevice(device);
    ASSERT_TRUE(WaitForNewRows(*window));
    EXPECT_EQ(window->m_list->GetItemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(PaneText(IDC_STC_FOUND), QStringLiteral("已发现:1"));
}

// 自动扫描 starts a cycle 30 ticks after the last one began, without a click; off by default, and
// a new window takes the choice it was left with.
TEST_F(ScanCycle, AutoScanStartsACycleEveryThirtyTicksAndIsRemembered) {
    auto* autoScan = window->GetDlgItem<QCheckBox>(IDC_CHK_AUTO_SCAN);
    ASSERT_NE(autoScan, nullptr);
    EXPECT_EQ(autoScan->text(), QStringLiteral("自动扫描"));
    EXPECT_FALSE(autoScan->isChecked()) << "the first start scans once, as before";
    const auto idleTicks = [&](int count) {
        size_t sent = 0;
        for (int tick = 0; tick < count; ++tick) {
            window->OnTimer(1);
            sent += capture.Take().size();
        }
        return sent;
    };
    ExpectTicks(kScanTicks);
    EXPECT_EQ(idleTicks(40), 0u) << "without 自动扫描 the list waits for a click";

    QTest::mouseClick(autoScan, Qt::LeftButton);
    ASSERT_TRUE(autoScan->isChecked());
    EXPECT_EQ(idleTicks(1), 0u) << "a cycle starts at once when the last began long ago";
    ExpectTicks(kScanTicks);
    EXPECT_EQ(idleTicks(19), 0u);
    EXPECT_EQ(idleTicks(1), 0u) << "the thirtieth tick starts the next cycle";
    ExpectTicks(kScanTicks);
    Click(IDC_BTN_START_SCAN);  // a click starts the count again
    ExpectTicks(kScanTicks);
    EXPECT_EQ(idleTicks(20), 0u);
    ExpectTicks(kScanTicks);

    EXPECT_TRUE(NewIdleMainWindow()->GetDlgItem<QCheckBox>(IDC_CHK_AUTO_SCAN)->isChecked());
    QTest::mouseClick(autoScan, Qt::LeftButton);
    EXPECT_EQ(idleTicks(40), 0u);
    EXPECT_FALSE(NewIdleMainWindow()->GetDlgItem<QCheckBox>(IDC_CHK_AUTO_SCAN)->isChecked());
}

TEST(MainWindowTimer, FirstTickComesAboutASecondAfterInitialisation) {
    CMainWnd window(nullptr, std::vector<NetworkInfo_tag>{});
    QElapsedTimer clock;
    clock.start();
    window.OnInitDialog();
    const QLabel* pane = window.GetDlgItem<QLabel>(IDC_STC_SCAN);
    while (pane->text().isEmpty() && clock.elapsed() < 5000) {
        QTest::qWait(10);
    }
    EXPECT_EQ(pane->text(), QStringLiteral("正在扫描9"));
    EXPECT_GE(clock.elapsed(), 900);
}

}  // namespace
