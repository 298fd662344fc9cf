/*
 * Double-clicks the main window's device list and checks whose settings dialog opens, if one does.
 * The listed records differ in the last MAC byte, so that byte tells which device a dialog was
 * given. OpenedFor arms a watcher before it runs the double-click, because the dialog is up during
 * that call and the watcher has to read it and end it before the call can return.
 */
#include <QCoreApplication>
#include <QTest>

#include "platform/dialog/list_control.h"
#include "tests/ui/device_dialog/device_dialog_fixture.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/main_wnd.h"

namespace {

// Three devices listed in the main window; a double-click opens the settings of the selected one.
class OpenFromList : public DeviceDialogTest {
protected:
    void SetUp() override {
        DeviceDialogTest::SetUp();
        window = NewIdleMainWindow();
        window->show();
        for (uint8_t last : {0x01, 0x02, 0x03}) {
            device.mac[5] = last;
            window->AddDevice(device);
        }
        // AddDevice merges a record at once, but its row goes in later, so the rows must be there
        // before a test selects one.
        ASSERT_TRUE(WaitForNewRows(*window));
    }

    void Select(std::initializer_list<int> rows) {
        // The Select flag adds to what is already selected, so the old selection has to go first.
        window->m_list->clearSelection();
        for (int row : rows) {
            window->m_list->selectionModel()->select(
                window->m_list->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // The MAC of the device whose dialog opened, if one did.
    std::optional<uint8_t> OpenedFor(const std::function<void()>& doubleClick) {
        std::optional<uint8_t> opened;
        WhenModal<CDeviceDlg>(
            [&](CDeviceDlg* dialog) {
                opened = dialog->m_device.mac[5];
                dialog->EndDialog(IDCANCEL);
            },
            500);
        doubleClick();
        return opened;
    }

    std::unique_ptr<CMainWnd> window;
};

TEST_F(OpenFromList, ExactlyOneSelectedRowOpensThatRowsDeviceWhereverTheClickLanded) {
    Select({2});
    EXPECT_EQ(OpenedFor([&] { window->OnDblClkDeviceList(); }), 0x03);
}

TEST_F(OpenFromList, NoneOrSeveralSelectedOpenNothing) {
    Select({});
    EXPECT_EQ(OpenedFor([&] { window->OnDblClkDeviceList(); }), std::nullopt);
    Select({0, 2});
    EXPECT_EQ(OpenedFor([&] { window->OnDblClkDeviceList(); }), std::nullopt);
}

TEST_F(OpenFromList, ADoubleClickOnARowOpensItsDevice) {
    CListCtrl* list = window->m_list;
    // The point is in viewport coordinates, so the click goes to the viewport. Nothing was
    // selected before, so the click itself must select row 1.
    const QPoint row1 = list->visualRect(list->model()->index(1, 2)).center();
    EXPECT_EQ(OpenedFor([&] {
                  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row1);
              }),
              0x02);
}

TEST_F(OpenFromList, RepliesMergedWhileTheDialogIsOpenDoNotChangeItsCopy) {
    Select({0});
    DeviceInfo_tag shown;
    uint32_t field = 0;
    WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
        // A copy, because adding records below can move the array it comes from.
        DeviceInfo_tag moved = window->m_devices[0];
        moved.ip = NetworkOrder(10, 9, 9, 9);
        window->AddDevice(moved);
        for (int n = 0; n < 100; ++n) {  // the record array grows and moves
            moved.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(n)};
            window->AddDevice(moved);
        }
        shown = dialog->m_device;
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_IPADDRESS)->GetAddress(field);
        dialog->EndDialog(IDCANCEL);
    });
    window->OnDblClkDeviceList();
    ASSERT_TRUE(WaitForNewRows(*window));
    EXPECT_EQ(shown.ip, NetworkOrder(10, 0, 0, 5));
    EXPECT_EQ(field, 0x0A000005u);
    EXPECT_EQ(window->m_list->GetItemText(0, 5), QStringLiteral("10.9.9.9"));
    // The 3 first records plus 100 new MACs; the changed reply for row 0 merged into its record
    // and added no row.
    EXPECT_EQ(window->m_list->GetItemCount(), 103);
}

}  // namespace
