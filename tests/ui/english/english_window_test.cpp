#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/ui/device_dialog/device_dialog_fixture.h"
#include "tests/ui/support/clipped_texts.h"
#include "tests/ui/support/idle_main_window.h"
#include "tests/ui/support/serving_update_dialog.h"
#include "ui/about_dlg.h"
#include "ui/batch_address_dlg.h"
#include "ui/history_dlg.h"
#include "ui/language.h"
#include "ui/plant_dlg.h"
#include "ui/update_report_wnd.h"

namespace {

QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

QString TextOf(const CDialog& dialog, int id) {
    return dialog.GetDlgItem<QWidget>(id)->property("text").toString();
}

QStringList Headers(const CListCtrl& list) {
    QStringList headers;
    for (const int column : list.ShownColumns()) {
        headers << list.ColumnHeader(column);
    }
    return headers;
}

// The next file dialog takes this path as the operator would type it.
void ChooseFile(const QString& path) {
    WhenModal<QFileDialog>([path](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// The window as an English reader starts it, with three modules listed: one by DHCP, two fixed.
class EnglishWindow : public DeviceDialogTest {
protected:
    void SetUp() override {
        DeviceDialogTest::SetUp();
        InstallLanguage(Language::English);
        window = NewIdleMainWindow();
        window->show();
        for (uint8_t last : {0x01, 0x02, 0x03}) {
            device.mac[5] = last;
            device.ip = NetworkOrder(10, 0, 0, last);
            device.ipMode = last == 0x01 ? 0 : 1;
            window->AddDevice(device);
        }
        ASSERT_TRUE(WaitForNewRows(*window));
    }
    void TearDown() override {
        CancelPendingWatchers();
        EndServing();
        window.reset();
        InstallLanguage(Language::Chinese);
    }

    void SelectAll() { window->m_list->selectAll(); }
    void SelectOne(int row) {
        window->m_list->clearSelection();
        window->m_list->selectionModel()->select(
            window->m_list->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Every text whole, and a picture of it for a reader to look at when a folder is named.
    void ExpectWhole(QWidget& shown, const char* name) {
        const QStringList clipped = ClippedTexts(shown);
        EXPECT_TRUE(clipped.isEmpty()) << name << ":\n" << clipped.join(u'\n').toStdString();
        const QString folder = qEnvironmentVariable("VEMO_ENGLISH_SHOTS");
        if (!folder.isEmpty()) {
            shown.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
        }
    }

    std::unique_ptr<CMainWnd> window;
};

TEST_F(EnglishWindow, TheMainListAndItsMenuSpeakEnglish) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Network module search and setup"));
    EXPECT_EQ(
        Texts({"Start scan", "Stop scan", "Refresh", "Firmware service"}),
        (QStringList{TextOf(*window, IDC_BTN_START_SCAN), TextOf(*window, IDC_BTN_STOP_SCAN),
                     TextOf(*window, IDC_BTN_REFRESH), TextOf(*window, IDC_BTN_FIRMWARE_SERVICE)}));
    EXPECT_EQ(window->GetDlgItem<QLineEdit>(IDC_EDIT_FILTER)->placeholderText(),
              QStringLiteral("Filter"));
    // The headers and the mode cells are the names a plant file is read by.
    EXPECT_EQ(Headers(*window->m_list), Texts({"#", "Name", "MAC", "Model", "Version", "IP", "Mask",
                                               "Gateway", "DHCP", "Interface"}));
    EXPECT_EQ(window->m_list->GetItemText(0, 8), QStringLiteral("DHCP"));
    EXPECT_EQ(window->m_list->GetItemText(1, 8), QStringLiteral("Static"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return TextOf(*window, IDC_STC_SHOWN) == QStringLiteral("Shown 3 / 3"); }));
    EXPECT_EQ(TextOf(*window, IDC_STC_FOUND), QStringLiteral("Found: 3"));
    EXPECT_EQ(TextOf(*window, IDC_STC_SILENT), QStringLiteral("Silent: 0"));
    SelectAll();
    QMenu menu;
    window->FillDeviceListMenu(menu);
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            items << action->text();
        }
    }
    EXPECT_EQ(items,
              Texts({"Copy", "Export list…", "Set addresses…", "Import plan…", "Clear plan",
                     "Update firmware of selected modules", "Update report…", "语言 / Language"}));
    ExpectWhole(*window, "main-window");
}

TEST_F(EnglishWindow, TheSettingsDialogOpensFromTheListInEnglish) {
    SelectOne(1);
    QString caption;
    QStringList texts;
    WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
        caption = dialog->windowTitle();
        for (int id : {IDC_RADIO_DHCP, IDC_RADIO_STATIC, IDC_BTN_APPLY_NETWORK,
                       IDC_BTN_OPEN_BROWSER, IDC_BTN_UPDATE_FIRMWARE}) {
            texts << TextOf(*dialog, id);
        }
        ExpectWhole(*dialog, "device-dialog");
        dialog->EndDialog(IDCANCEL);
    });
    window->OnDblClkDeviceList();
    EXPECT_EQ(caption, QStringLiteral("Network settings - Dev_01"));
    EXPECT_EQ(texts, Texts({"Obtain an IP address by DHCP", "Use this IP address", "Apply",
                            "Open in browser", "Firmware…"}));
}

TEST_F(EnglishWindow, TheBatchDialogOpensFromTheMenuInEnglish) {
    SelectAll();
    QString caption;
    QString summary;
    QStringList headers;
    WhenModal<CBatchAddressDlg>([&](CBatchAddressDlg* dialog) {
        caption = dialog->windowTitle();
        summary = TextOf(*dialog, IDC_BATCH_SUMMARY);
        headers = Headers(*dialog->GetDlgItem<CListCtrl>(IDC_BATCH_LIST));
        ExpectWhole(*dialog, "batch-address-dialog");
        dialog->EndDialog(IDCANCEL);
    });
    PickFromContextMenu(window->m_list->viewport(), "Set addresses…", nullptr);
    EXPECT_EQ(caption, QStringLiteral("Set addresses"));
    EXPECT_EQ(summary, QStringLiteral("3 modules"));
    EXPECT_EQ(headers, Texts({"MAC", "Interface", "Current IP", "New IP", "New name"}));
}

// The English export is read back as a plan: its headers and mode cells are the plant file's.
TEST_F(EnglishWindow, AnExportedEnglishListImportsAsAPlanInEnglish) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.csv"));
    PickFromContextMenu(window->m_list->viewport(), "Export list…", [&] { ChooseFile(path); });
    ASSERT_TRUE(QFile::exists(path));
    QString summary;
    QStringList headers;
    QStringList actions;
    WhenModal<CPlantDlg>([&](CPlantDlg* dialog) {
        summary = dialog->m_stcSummary->text();
        headers = Headers(*dialog->m_list);
        for (int row = 0; row < dialog->m_list->GetItemCount(); ++row) {
            actions << dialog->m_list->GetItemText(row, 4);
        }
        ExpectWhole(*dialog, "plan-dialog");
        dialog->EndDialog(IDCANCEL);
    });
    PickFromContextMenu(window->m_list->viewport(), "Import plan…", [&] { ChooseFile(path); });
    EXPECT_EQ(headers, Texts({"MAC", "Interface", "Current", "Plan", "Action"}));
    EXPECT_EQ(actions, Texts({"Same", "Same", "Same"}));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Unchanged 3, change 0, missing 0, unlisted 0")))
        << summary.toStdString();
}

TEST_F(EnglishWindow, TheUpdateDialogAndTheReportWindowSpeakEnglish) {
    QString caption;
    QStringList texts;
    WhenModal<CUpdateDlg>([&](CUpdateDlg* dialog) {
        caption = dialog->windowTitle();
        for (int id : {IDC_BTN_START_SERVICE, IDC_BTN_STOP_SERVICE, IDC_BTN_UPDATE_ALL,
                       IDC_CHK_REINSTALL, IDC_CHK_SERVE_UNLISTED}) {
            texts << TextOf(*dialog, id);
        }
        ExpectWhole(*dialog, "update-dialog");
        dialog->EndDialog(IDCANCEL);
    });
    window->GetDlgItem<QPushButton>(IDC_BTN_FIRMWARE_SERVICE)->click();
    EXPECT_EQ(caption, QStringLiteral("Firmware update"));
    EXPECT_EQ(texts, Texts({"Start firmware service", "Stop firmware service", "Update all modules",
                            "Reinstall on up-to-date modules", "Also serve unlisted modules"}));

    ASSERT_NE(g_pUpdateDlg, nullptr);
    CUpdateReportWnd& report = *g_pUpdateDlg->m_reportWnd;
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Update report"));
    EXPECT_EQ(Headers(*report.List()),
              Texts({"Interface", "MAC", "IP", "Model", "Progress", "Result", "Version before"}));
    QStringList buttons;
    for (const QPushButton* button : report.findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    EXPECT_EQ(buttons,
              Texts({"Export report…", "Retry failed modules", "History…", "Pause", "Abort"}));
    ExpectWhole(report, "update-report");

    QString history;
    WhenModal<CHistoryDlg>([&](CHistoryDlg* dialog) {
        history = dialog->windowTitle();
        ExpectWhole(*dialog, "history-dialog");
        dialog->EndDialog(IDCANCEL);
    });
    for (QPushButton* button : report.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("History…")) {
            button->click();
        }
    }
    EXPECT_EQ(history, QStringLiteral("History"));
}

TEST_F(EnglishWindow, TheAboutBoxAndTheToolkitsOwnButtonsFollow) {
    QString caption;
    WhenModal<CAboutDlg>([&](CAboutDlg* about) {
        caption = about->windowTitle();
        ExpectWhole(*about, "about-box");
        about->EndDialog(IDOK);
    });
    // From the window's own menu, on the empty area beside the buttons.
    WhenPopup<QMenu>([](QMenu* menu) {
        menu->setActiveAction(menu->actions().constLast());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint empty = window->DialogUnitsToPixels(QRect(250, 2, 1, 1)).topLeft();
    QContextMenuEvent event(QContextMenuEvent::Mouse, empty, window->mapToGlobal(empty));
    QApplication::sendEvent(window.get(), &event);
    EXPECT_EQ(caption, QStringLiteral("About vemo"));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("vemo"), QStringLiteral("text"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    InstallLanguage(Language::Chinese);
    QMessageBox chinese(QMessageBox::Warning, QStringLiteral("vemo"), QStringLiteral("text"),
                        QMessageBox::Ok);
    EXPECT_EQ(chinese.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
}

}  // namespace
