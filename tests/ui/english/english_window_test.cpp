#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "res/resource_ids.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/language.h"

namespace {

QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// The window as an English reader starts it: its own texts and the toolkit's in English.
class EnglishWindow : public testing::Test {
protected:
    void SetUp() override {
        InstallLanguage(Language::English);
        window = NewIdleMainWindow();
        window->show();
    }
    void TearDown() override {
        window.reset();
        InstallLanguage(Language::Chinese);
    }

    QString Text(int id) const {
        return window->GetDlgItem<QWidget>(id)->property("text").toString();
    }

    std::unique_ptr<CMainWnd> window;
};

TEST_F(EnglishWindow, TheMainListSpeaksEnglish) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Network module search and setup"));
    EXPECT_EQ(Text(IDC_BTN_START_SCAN), QStringLiteral("Start scan"));
    EXPECT_EQ(Text(IDC_BTN_STOP_SCAN), QStringLiteral("Stop scan"));
    EXPECT_EQ(Text(IDC_BTN_REFRESH), QStringLiteral("Refresh"));
    EXPECT_EQ(Text(IDC_BTN_FIRMWARE_SERVICE), QStringLiteral("Firmware service"));
    EXPECT_EQ(window->GetDlgItem<QLineEdit>(IDC_EDIT_FILTER)->placeholderText(),
              QStringLiteral("Filter (Ctrl+F)"));
    QStringList headers;
    for (const int column : window->m_list->ShownColumns()) {
        headers << window->m_list->ColumnHeader(column);
    }
    EXPECT_EQ(headers, Texts({"#", "Name", "MAC", "Model", "Version", "IP", "Mask", "Gateway",
                              "DHCP", "Interface"}));
    EXPECT_EQ(Text(IDC_STC_SILENT), QStringLiteral("Silent: 0"));
    EXPECT_EQ(Text(IDC_STC_SHOWN), QStringLiteral("Shown 0 / 0"));
    EXPECT_EQ(Text(IDC_STC_SELECTED), QStringLiteral("Selected: 0"));
}

TEST_F(EnglishWindow, TheToolkitsOwnButtonsFollow) {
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
