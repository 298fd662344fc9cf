#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>

#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/support/modal_helpers.h"
#include "ui/history_dlg.h"

namespace {

struct Shown {
    std::vector<QStringList> rows;
    QString summary;
};

Shown Open(CHistoryStore& history) {
    Shown shown;
    CHistoryDlg dialog(history);
    WhenModal<CHistoryDlg>([&](CHistoryDlg* open) {
        for (int row = 0; row < open->m_list->GetItemCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < 12; ++column) {
                texts << open->m_list->GetItemText(row, column);
            }
            shown.rows.push_back(texts);
        }
        shown.summary = open->m_stcSummary->text();
        open->GetDlgItem<QPushButton>(IDCANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    return shown;
}

TEST(HistoryDialog, ShowsEveryEntryNewestFirstWithItsWholeChange) {
    QTemporaryDir folder;
    CHistoryStore history(folder.filePath(QStringLiteral("history.sqlite")), "vemo", "op", {});
    HistoryEntry set;
    set.timeMs = 1000;
    set.mac = "02:00:00:00:00:01";
    set.action = "set-network";
    set.before = "dhcp, name A";
    set.after = "dhcp, name B";
    set.result = "sent";
    HistoryEntry update = set;
    update.timeMs = 2000;
    update.action = "update";
    update.before = "1.2.3";
    update.after = "1.3.0";
    update.result = "updated";
    update.imageSha256 = std::string(64, 'c');
    history.Write(set);
    history.Write(update);

    const Shown shown = Open(history);
    ASSERT_EQ(shown.rows.size(), 2u);
    EXPECT_EQ(shown.rows[0][7], QStringLiteral("update"));
    EXPECT_EQ(shown.rows[0][8], QStringLiteral("1.2.3"));
    EXPECT_EQ(shown.rows[0][9], QStringLiteral("1.3.0"));
    EXPECT_EQ(shown.rows[0][11], QString(64, u'c'));
    EXPECT_EQ(shown.rows[1][1], QStringLiteral("vemo"));
    EXPECT_EQ(shown.rows[1][2], QStringLiteral("op"));
    EXPECT_EQ(shown.rows[1][4], QStringLiteral("02:00:00:00:00:01"));
    EXPECT_EQ(shown.rows[1][9], QStringLiteral("dhcp, name B"));
    EXPECT_TRUE(shown.summary.startsWith(QStringLiteral("共 2 条记录")))
        << shown.summary.toStdString();
}

TEST(HistoryDialog, AHistoryThatCannotBeReadIsSaidInTheDialog) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    std::ofstream(path.toStdString()) << std::string(4096, 'x');
    CHistoryStore history(path, "vemo", "op", {});
    const Shown shown = Open(history);
    EXPECT_TRUE(shown.rows.empty());
    EXPECT_TRUE(shown.summary.startsWith(QStringLiteral("无法读取历史记录 ") + path))
        << shown.summary.toStdString();
}

}  // namespace
