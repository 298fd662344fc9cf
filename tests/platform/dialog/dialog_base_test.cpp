#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/dialog/dialog_units.h"
#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/message_box.h"
#include "tests/platform/dialog/test_dialog.h"
#include "tests/support/modal_helpers.h"

namespace {

QRect Expected(const TestDialog& dialog, int id) {
    for (const DialogControl& control : dialog.Template().controls) {
        if (control.id == id) {
            return dialog.BaseUnits().ToPixels(control.x, control.y, control.cx, control.cy);
        }
    }
    return {};
}

TEST(DialogUnits, ConvertWithRoundingToNearest) {
    const DialogBaseUnits units{7, 15};
    EXPECT_EQ(units.ToPixelsX(4), 7);
    EXPECT_EQ(units.ToPixelsX(2), 4);   // 3.5
    EXPECT_EQ(units.ToPixelsX(1), 2);   // 1.75
    EXPECT_EQ(units.ToPixelsY(6), 11);  // 11.25
    EXPECT_EQ(units.ToPixelsY(4), 8);   // 7.5
    EXPECT_EQ(units.ToPixels(4, 8, 8, 16), QRect(7, 15, 14, 30));
}

TEST(DialogUnits, ShellDialogFontBecomesTheInstalledCjkFaceAtTheTemplateSize) {
    const QFont font = TemplateFont("MS Shell Dlg", 12);
    EXPECT_EQ(font.family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(font.pointSize(), 12);
    const DialogBaseUnits units = BaseUnitsOf(font);
    const int alphabet = QFontMetrics(font).horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_LE(std::abs(units.averageWidth * 52 - alphabet), 26);
    EXPECT_EQ(units.height, QFontMetrics(font).height());
}

TEST(DialogTemplate, BuildsEachControlWhereTheTemplateSaysAndFindsItByNumber) {
    TestDialog dialog;
    EXPECT_NE(dialog.GetDlgItem<QRadioButton>(kFirstRadio), nullptr);
    EXPECT_NE(dialog.GetDlgItem<QLineEdit>(kNameEdit), nullptr);
    EXPECT_NE(dialog.GetDlgItem<CIPAddressCtrl>(kAddressField), nullptr);
    EXPECT_NE(dialog.GetDlgItem<QPushButton>(kApplyButton), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(999), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(kNoControlId), nullptr);
    for (int id : {kFirstRadio, kNameEdit, kAddressField, kApplyButton, kList, kBottomPane}) {
        EXPECT_EQ(dialog.GetDlgItem(id)->geometry(), Expected(dialog, id)) << id;
    }
    EXPECT_EQ(dialog.size(),
              QSize(dialog.BaseUnits().ToPixelsX(160), dialog.BaseUnits().ToPixelsY(112)));
    EXPECT_EQ(dialog.font().family(), QStringLiteral("WenQuanYi Micro Hei"));
}

TEST(DialogTemplate, ControlsFollowTheirResizeRules) {
    TestDialog dialog(kResizableTestTemplate);
    dialog.show();
    const QSize initial = dialog.size();
    dialog.resize(initial + QSize(100, 50));
    EXPECT_EQ(dialog.GetDlgItem(kApplyButton)->geometry(), Expected(dialog, kApplyButton));
    EXPECT_EQ(dialog.GetDlgItem(kRightButton)->geometry(),
              Expected(dialog, kRightButton).translated(100, 0));
    EXPECT_EQ(dialog.GetDlgItem(kCornerPane)->geometry(),
              Expected(dialog, kCornerPane).translated(100, 50));
    EXPECT_EQ(dialog.GetDlgItem(kList)->geometry(),
              Expected(dialog, kList).adjusted(0, 0, 100, 50));
    EXPECT_EQ(dialog.GetDlgItem(kBottomPane)->geometry(),
              Expected(dialog, kBottomPane).translated(0, 50).adjusted(0, 0, 100, 0));

    dialog.resize(initial);
    EXPECT_EQ(dialog.GetDlgItem(kRightButton)->geometry(), Expected(dialog, kRightButton));
}

TEST(DialogTemplate, RadioGroupEndsAtTheNextGroupStart) {
    TestDialog dialog;
    const auto group = dialog.RadioGroup(kFirstRadio);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[1], dialog.GetDlgItem(kSecondRadio));
}

TEST(DialogModal, FocusStartsOnTheFirstTabStopAndTabFollowsTemplateOrder) {
    TestDialog dialog;
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    QWidget* third = nullptr;
    // Keys go to the active window: on a loaded machine the dialog is visible a while before
    // it is activated and its first control gets the focus.
    WhenTrue(
        [&] {
            auto* shown = qobject_cast<TestDialog*>(QApplication::activeModalWidget());
            if (shown == nullptr || !shown->isActiveWindow() ||
                QApplication::focusWidget() == nullptr) {
                return false;
            }
            first = shown->focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            second = QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            third = QApplication::focusWidget();
            shown->EndDialog(IDCANCEL);
            return true;
        },
        5000);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(first, dialog.GetDlgItem(kNameEdit));
    EXPECT_EQ(second, dialog.GetDlgItem<CIPAddressCtrl>(kAddressField)->Field(0));
    EXPECT_EQ(third, dialog.GetDlgItem(kApplyButton));
}

TEST(DialogModal, EnterValidatesAndEndsWithOkWhileEscapeCancelsWithoutValidating) {
    TestDialog dialog;
    WhenModal<TestDialog>([](TestDialog* shown) {
        shown->GetDlgItem<QLineEdit>(kNameEdit)->setText(QStringLiteral("abc"));
        QTest::keyClick(shown->GetDlgItem(kNameEdit), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("abc"));

    dialog.m_nMode = 5;  // neither radio button: OK would refuse it
    WhenModal<TestDialog>(
        [](TestDialog* shown) { QTest::keyClick(shown->GetDlgItem(kNameEdit), Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DialogModal, EnterOnAFocusedButtonClicksIt) {
    TestDialog dialog;
    int clicks = 0;
    QObject::connect(dialog.GetDlgItem<QPushButton>(kApplyButton), &QPushButton::clicked,
                     [&] { ++clicks; });
    WhenModal<TestDialog>([](TestDialog* shown) {
        shown->GetDlgItem(kApplyButton)->setFocus();
        QTest::keyClick(shown->GetDlgItem(kApplyButton), Qt::Key_Return);
        shown->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(clicks, 1);
}

TEST(MessageBox, CaptionIsTheExecutableNameAndOkOnlyBoxesWarn) {
    EXPECT_EQ(AfxGetAppName(), QStringLiteral("platform_dialog_tests"));
    MessageBoxRecorder boxes;
    AfxMessageBox(QStringLiteral("hello"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("platform_dialog_tests"));
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("hello"));
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.Boxes()[0].buttons, QMessageBox::Ok);
}

class SystemMenu : public testing::Test {
protected:
    void SetUp() override {
        QMenu* menu = dialog.GetSystemMenu();
        ASSERT_NE(menu, nullptr);
        menu->addAction(QStringLiteral("About"))->setData(0x10u);
        dialog.show();
    }

    // Right-clicks at a client point and picks the menu's item if the menu opens. The menu runs
    // its own loop inside the event's handling, so whether it opened is known once the event
    // has been handled.
    bool RightClickAndChoose(QPoint at) {
        QMenu* menu = dialog.GetSystemMenu();
        bool opened = false;
        const QMetaObject::Connection shown = QObject::connect(menu, &QMenu::aboutToShow, [&] {
            opened = true;
            QTimer::singleShot(0, menu, [menu] {
                menu->setActiveAction(menu->actions().constLast());
                QTest::keyClick(menu, Qt::Key_Return);
            });
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, dialog.mapToGlobal(at));
        QApplication::sendEvent(&dialog, &event);
        QObject::disconnect(shown);
        return opened;
    }

    TestDialog dialog{kResizableTestTemplate};
};

TEST_F(SystemMenu, OpensOnTheEmptyAreaAndSendsTheItemsCommand) {
    const QPoint empty(dialog.width() - 2, dialog.height() - 2);
    ASSERT_EQ(dialog.childAt(empty), nullptr);
    EXPECT_TRUE(RightClickAndChoose(empty));
    EXPECT_EQ(dialog.m_commands, std::vector<unsigned>{0x10u});
}

TEST_F(SystemMenu, StaysClosedOverAControl) {
    EXPECT_FALSE(RightClickAndChoose(dialog.GetDlgItem(kApplyButton)->geometry().center()));
    EXPECT_TRUE(dialog.m_commands.empty());
}

TEST(SystemMenuStyle, NoMenuWithoutTheTemplatesSystemMenuStyle) {
    static constexpr DialogControl kNone[] = {
        {1, ControlKind::Label, "x", 0, 0, 10, 8, kNoStyle, {}},
    };
    const DialogTemplate bare{902, "bare", 50, 20, "MS Shell Dlg", 9, kPopup, kNone};
    CDialog dialog(bare);
    EXPECT_EQ(dialog.GetSystemMenu(), nullptr);
}

}  // namespace

namespace {

TEST(DialogCommands, ButtonsNumberedOkAndCancelEndTheDialogThroughOnOkAndOnCancel) {
    static constexpr DialogControl kButtons[] = {
        {IDOK, ControlKind::PushButton, "OK", 5, 5, 40, 14, kTabStop | kDefaultButton, {}},
        {IDCANCEL, ControlKind::PushButton, "Cancel", 50, 5, 40, 14, kTabStop, {}},
    };
    static const DialogTemplate buttons{903, "buttons",   100,     30, "MS Shell Dlg",
                                        9,   kSystemMenu, kButtons};
    for (const int pressed : {IDOK, IDCANCEL}) {
        CDialog dialog(buttons);
        WhenModal<CDialog>(
            [pressed](CDialog* shown) { shown->GetDlgItem<QPushButton>(pressed)->click(); });
        EXPECT_EQ(dialog.DoModal(), pressed);
    }
}

}  // namespace
