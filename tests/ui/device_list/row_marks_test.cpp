#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "platform/dialog/list_column_fit.h"
#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/ui/device_dialog/device_dialog_fixture.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/main_wnd.h"

namespace {

constexpr int kScanTicks = 10;

// Modules answering the main window on a loopback socket, with the scan cycle stepped by hand.
class RowMarks : public DeviceDialogTest {
protected:
    void SetUp() override {
        DeviceDialogTest::SetUp();
        window = NewIdleMainWindow();
        window->show();
    }
    void TearDown() override { CancelPendingWatchers(); }

    void Answer(uint8_t macLast, uint8_t ipLast, uint8_t mode = 1) {
        device.mac[5] = macLast;
        device.ip = NetworkOrder(10, 0, 0, ipLast);
        device.ipMode = mode;
        window->AddDevice(device);
    }
    void CompleteCycle() {
        window->OnStartScan();
        for (int tick = 0; tick < kScanTicks; ++tick) {
            window->OnTimer(1);
        }
    }
    // The row of the record, as the list shows it.
    QModelIndex Row(int record) const {
        const QAbstractItemModel* rows = window->m_list->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (window->m_list->GetItemText(record, 2) == rows->index(row, 2).data().toString()) {
                return rows->index(row, 1);
            }
        }
        return {};
    }
    QColor Color(int record) const { return Row(record).data(Qt::ForegroundRole).value<QColor>(); }
    QString Tip(int record) const { return Row(record).data(Qt::ToolTipRole).toString(); }
    QString Pane(int id) const { return window->GetDlgItem<QLabel>(id)->text(); }
    bool PaneShows(int id, const QString& text) const {
        return QTest::qWaitFor([&] { return Pane(id) == text; }, 2000);
    }

    std::unique_ptr<CMainWnd> window;
};

TEST_F(RowMarks, AModuleSilentForAWholeCycleIsGreyUntilItAnswersAgain) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    Answer(1, 11);
    Answer(2, 12);
    ASSERT_TRUE(WaitForNewRows(*window));
    CompleteCycle();
    EXPECT_FALSE(Color(1).isValid()) << "both answered the first cycle";
    window->OnStartScan();
    Answer(1, 11);
    for (int tick = 0; tick < kScanTicks; ++tick) {
        window->OnTimer(1);
    }
    EXPECT_FALSE(Color(0).isValid());
    EXPECT_EQ(Color(1), QColor(0x80, 0x80, 0x80));
    const QString tip = Tip(1);
    ASSERT_TRUE(tip.startsWith(QStringLiteral("未应答，最后应答时间："))) << tip.toStdString();
    const QDateTime said =
        QDateTime::fromString(tip.section(u'：', 1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_GE(said.toMSecsSinceEpoch(), before);
    EXPECT_LE(said.toMSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch());
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:1")));
    EXPECT_EQ(Pane(IDC_STC_FOUND), QStringLiteral("已发现:2")) << "a silent module stays counted";
    EXPECT_EQ(window->m_list->GetItemCount(), 2);

    Answer(2, 12);  // the same answer as before: the record does not change, its presence does
    EXPECT_FALSE(Color(1).isValid());
    EXPECT_TRUE(Tip(1).isEmpty());
    EXPECT_TRUE(PaneShows(IDC_STC_SILENT, QStringLiteral("未应答:0")));
}

TEST_F(RowMarks, AStoppedScanDoesNotCountAsACycle) {
    Answer(1, 11);
    ASSERT_TRUE(WaitForNewRows(*window));
    CompleteCycle();
    window->OnStartScan();
    window->OnTimer(1);
    window->OnStopScan();
    EXPECT_FALSE(Color(0).isValid());
}

struct ConflictCase {
    const char* name;
    std::vector<std::array<uint8_t, 3>> answers;  // MAC's last byte, address's last byte, mode
    std::vector<bool> red;                        // per record, in order found
    const char* found;
};

const ConflictCase kConflicts[] = {
    {"ThreeStaticModulesOnOneAddress",
     {{1, 254, 1}, {2, 254, 1}, {3, 254, 2}, {4, 9, 1}},
     {true, true, true, false},
     "已发现:4  冲突:3"},
    {"DhcpModulesAreNotConflicts",
     {{1, 254, 0}, {2, 254, 0}, {3, 254, 1}},
     {false, false, false},
     "已发现:3"},
    {"OneModuleMovingAwayEndsTheConflict",
     {{1, 254, 1}, {2, 254, 1}, {2, 20, 1}},
     {false, false},
     "已发现:2"},
    {"AModuleMovingOntoAnotherOnesAddress",
     {{1, 254, 1}, {2, 20, 1}, {2, 254, 1}},
     {true, true},
     "已发现:2  冲突:2"},
};

class AddressConflicts : public RowMarks, public testing::WithParamInterface<ConflictCase> {};

TEST_P(AddressConflicts, AreRedWithThePartnersInTheTooltipAndCounted) {
    for (const auto& [mac, ip, mode] : GetParam().answers) {
        Answer(mac, ip, mode);
    }
    ASSERT_TRUE(WaitForNewRows(*window));
    const std::vector<bool>& red = GetParam().red;
    for (size_t record = 0; record < red.size(); ++record) {
        EXPECT_EQ(Color(static_cast<int>(record)) == QColor(0xD0, 0, 0), red[record]) << record;
        EXPECT_EQ(Tip(static_cast<int>(record)).startsWith(QStringLiteral("IP地址冲突：与 ")),
                  red[record])
            << record;
    }
    EXPECT_TRUE(PaneShows(IDC_STC_FOUND, QString::fromUtf8(GetParam().found)))
        << Pane(IDC_STC_FOUND).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressConflicts, testing::ValuesIn(kConflicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowMarks, TheConflictTooltipNamesTheOtherModules) {
    Answer(1, 254);
    Answer(2, 254);
    Answer(3, 254);
    ASSERT_TRUE(WaitForNewRows(*window));
    EXPECT_EQ(Tip(0), QStringLiteral("IP地址冲突：与 00:1A:2B:3C:4D:02、00:1A:2B:3C:4D:03 相同"));
}

TEST_F(RowMarks, TheSameModuleOnTwoInterfacesIsNoConflict) {
    Answer(1, 254);
    std::unique_ptr<CDeviceSocket> second(capture.NewDeviceSocket(sink));
    device.socket = second.get();
    Answer(1, 254);
    ASSERT_TRUE(WaitForNewRows(*window));
    EXPECT_EQ(window->m_list->GetItemCount(), 2);
    EXPECT_FALSE(Color(0).isValid());
    EXPECT_FALSE(Color(1).isValid());
}

// Two identical cells behind two network cards are two networks, not a conflict.
TEST_F(RowMarks, OneAddressOnTwoInterfacesIsNoConflict) {
    Answer(1, 254);
    std::unique_ptr<CDeviceSocket> second(capture.NewDeviceSocket(sink));
    device.socket = second.get();
    Answer(2, 254);
    Answer(3, 254);
    ASSERT_TRUE(WaitForNewRows(*window));
    EXPECT_FALSE(Color(0).isValid());
    EXPECT_EQ(Color(1), QColor(0xD0, 0, 0));
    EXPECT_EQ(Tip(1), QStringLiteral("IP地址冲突：与 00:1A:2B:3C:4D:03 相同"));
    EXPECT_TRUE(PaneShows(IDC_STC_FOUND, QStringLiteral("已发现:3  冲突:2")))
        << Pane(IDC_STC_FOUND).toStdString();
}

// Whether the row, as drawn, has pixels of the conflict colour.
bool DrawnRed(CListCtrl& list, int shownRow) {
    const QImage drawn = list.viewport()->grab().toImage();
    const QRect row = list.visualRect(list.model()->index(shownRow, 0))
                          .united(list.visualRect(list.model()->index(shownRow, 9)));
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right() && x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(RowMarks, SelectingEveryRowHidesNoConflict) {
    Answer(1, 254);
    Answer(2, 254);
    Answer(3, 9);
    ASSERT_TRUE(WaitForNewRows(*window));
    window->m_list->setFocus();
    QTest::keyClick(window->m_list, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(window->m_list->SelectedRowCount(), 3);
    EXPECT_TRUE(DrawnRed(*window->m_list, 0));
    EXPECT_TRUE(DrawnRed(*window->m_list, 1));
    EXPECT_FALSE(DrawnRed(*window->m_list, 2)) << "an unmarked row keeps the normal selection";
}

TEST_F(RowMarks, ASixteenCharacterNameIsShownWholeAndACutCellInItsTooltip) {
    window->showMaximized();
    const QString name = QStringLiteral("VEMO_PEER_0001AB");
    SetText(device.name, name.toLatin1().constData());
    Answer(1, 20);
    ASSERT_TRUE(WaitForNewRows(*window));
    CListCtrl& list = *window->m_list;
    constexpr int kName = 1;
    EXPECT_GE(list.columnWidth(kName), CListColumnFit::NeededWidth(list, name));
    EXPECT_FALSE(list.CellToolTip(0, kName).contains(name));
    list.setColumnWidth(kName, 40);  // narrowed by hand
    EXPECT_EQ(list.CellToolTip(0, kName), name);
}

}  // namespace
