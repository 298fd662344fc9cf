#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "tests/support/modal_helpers.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/about_dlg.h"

namespace {

TEST_F(MainWindowTest, AboutBoxOpensFromTheMenuOnTheEmptyArea) {
    QStringList menuItems;
    WhenPopup<QMenu>([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                menuItems << action->text();
            }
        }
        menu->setActiveAction(menu->actions().constLast());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QString caption;
    QStringList labels;
    QString button;
    WhenModal<CAboutDlg>([&](CAboutDlg* about) {
        caption = about->windowTitle();
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                labels << label->text();
            }
        }
        QPushButton* ok = about->findChild<QPushButton*>();
        button = ok->text();
        ok->click();
    });
    const QPoint empty = window->DialogUnitsToPixels(QRect(250, 2, 1, 1)).topLeft();
    ASSERT_EQ(window->childAt(empty), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, empty, window->mapToGlobal(empty));
    QApplication::sendEvent(window.get(), &event);

    EXPECT_EQ(menuItems, QStringList{QStringLiteral("关于 vemo(&A)...")});
    EXPECT_EQ(caption, QStringLiteral("关于 vemo"));
    EXPECT_EQ(labels, QStringList{QStringLiteral("vemo，2.0.0 版")});
    EXPECT_EQ(button, QStringLiteral("确定"));
}

TEST(AboutBox, HasTheSizeAndPlacesOfItsTemplate) {
    CAboutDlg about;
    EXPECT_EQ(about.font().pointSize(), 9);
    EXPECT_EQ(about.size(), about.DialogUnitsToPixels(QRect(0, 0, 170, 62)).size());
    auto* ok = about.GetDlgItem<QPushButton>(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), about.DialogUnitsToPixels(QRect(113, 41, 50, 14)));
    const QLabel* icon = nullptr;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            icon = label;
        }
    }
    ASSERT_NE(icon, nullptr) << "the application icon is shown";
    EXPECT_EQ(icon->geometry(), about.DialogUnitsToPixels(QRect(14, 14, 20, 20)));
}

}  // namespace
