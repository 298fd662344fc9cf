// Enter and Esc in the main window, every way of closing it while modules fetch firmware, and the
// list's menu item that updates the selected modules.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "firmware/codec/firmware_image.h"
#include "firmware/update_service.h"
#include "platform/dialog/list_control.h"
#include "protocol/codec/command_decoder.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/recording_device_sink.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "tests/ui/support/device_test_support.h"
#include "tests/ui/support/serving_update_dialog.h"
#include "ui/device_dlg.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"
#include "ui/update_selected.h"

namespace {

class ClosingTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (uint8_t last : {0x01, 0x02, 0x03}) {
            DeviceInfo_tag device;
            device.socket = socket.get();
            device.mac = {0x02, 0, 0, 0, 0, last};
            device.ip = NetworkOrder(10, 0, 0, last);
            window->AddDevice(device);
        }
        ASSERT_TRUE(WaitForNewRows(*window));
        window->m_list->setFocus();
    }
    void TearDown() override {
        CancelPendingWatchers();
        EndServing();
    }

    void Select(std::initializer_list<int> rows) {
        window->m_list->clearSelection();
        for (int row : rows) {
            window->m_list->selectionModel()->select(
                window->m_list->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void Serving() {
        StartServing(window.get());
        ASSERT_NE(g_pUpdateService, nullptr);
    }
    // Answers the next question with `answer`; the questions asked so far.
    void Answer(QMessageBox::StandardButton answer) {
        WhenModal<QMessageBox>([this, answer](QMessageBox* box) {
            questions << box->text();
            box->button(answer)->click();
        });
    }

    LoopbackCapture capture;
    RecordingSink sink;  // the records above are added by hand
    std::unique_ptr<CDeviceSocket> socket{capture.NewDeviceSocket(sink)};
    QStringList questions;
};

TEST_F(ClosingTest, EnterWithOneRowSelectedOpensItsSettingsAndTheWindowStays) {
    Select({1});
    std::optional<uint8_t> opened;
    WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
        opened = dialog->m_device.mac[5];
        dialog->EndDialog(IDCANCEL);
    });
    QTest::keyClick(window->m_list, Qt::Key_Return);
    EXPECT_EQ(opened, 0x02);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ClosingTest, WithNothingFetchingEnterWithoutOneRowAndEscEndTheWindowAtOnce) {
    MessageBoxRecorder boxes;
    Select({0, 2});
    QTest::keyClick(window->m_list, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    window->show();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ClosingTest, WhileAModuleFetchesEveryWayOfClosingAsksAndNoKeepsTheWindow) {
    Serving();
    g_pUpdateDlg->m_job.TellOne(window->m_devices[0]);
    const std::vector<std::function<void()>> ways = {
        [&] { QTest::keyClick(window.get(), Qt::Key_Escape); },
        [&] { QTest::keyClick(window->m_list, Qt::Key_Enter); },
        [&] { window->close(); },
    };
    for (const auto& close : ways) {
        // The keys go to the active window's focus, as the operator's would: the list, not a
        // button, which Enter would press.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->m_list->setFocus();
        Answer(QMessageBox::No);
        close();
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(questions, QStringList(3, QStringLiteral("有 1 个设备正在升级固件，确定要退出吗？")));
    EXPECT_NE(g_pUpdateService, nullptr);

    Answer(QMessageBox::Yes);
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ClosingTest, UpdateSelectedSendsUpdateOneToEachAndReportsThem) {
    const auto item = [&] {
        QMenu menu;
        AddUpdateSelectedItem(menu, *window);
        EXPECT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("更新所选设备固件"));
        return menu.actions()[0]->isEnabled();
    };
    Select({0, 2});
    EXPECT_FALSE(item()) << "no image, no service";
    Serving();
    EXPECT_TRUE(item());
    Select({});
    EXPECT_FALSE(item()) << "nothing selected";

    Select({0, 2});
    UpdateSelectedDevices(*window);
    std::vector<uint8_t> told;
    for (const DeviceCommand& command : SentCommands(capture)) {
        const auto& one = std::get<UpdateOneCommand>(command);
        EXPECT_EQ(one.port, g_pUpdateService->boundPort);
        told.push_back(one.mac[5]);
    }
    EXPECT_EQ(told, (std::vector<uint8_t>{0x01, 0x03}));
    const CUpdateTracking& report = g_pUpdateDlg->m_job.Tracking();
    ASSERT_EQ(report.Count(), 2u);
    EXPECT_EQ(report.Target(1).mac[5], 0x03);
    EXPECT_EQ(report.Outcome(1).result, UpdateResult::Updating);

    // The report window opens by itself, leaving the main window's status panes in view.
    ASSERT_TRUE(g_pUpdateDlg->m_reportWnd);
    const CUpdateReportWnd& shown = *g_pUpdateDlg->m_reportWnd;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isVisible(); }, 2000));
    for (const int pane :
         {IDC_STC_SERVICE, IDC_STC_SELECTED, IDC_STC_SILENT, IDC_STC_SCAN, IDC_STC_FOUND}) {
        const QWidget* label = window->GetDlgItem(pane);
        const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
        EXPECT_FALSE(shown.frameGeometry().intersects(onScreen)) << pane;
    }
}

}  // namespace
