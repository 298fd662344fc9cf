#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/dialog/message_box.h"
#include "tests/platform/dialog/test_dialog.h"
#include "tests/support/modal_helpers.h"

namespace {

QWindow* OwnerOf(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
}

// The main window runs modally with no owner; a dialog opened over it without a parent is owned
// by it, and a message box that dialog shows is owned by the dialog.
TEST(WindowOwner, EachWindowOpenedWithoutAParentIsOwnedByTheOneRunningModally) {
    TestDialog main;
    TestDialog dialog;
    QWindow* mainOwner = nullptr;
    QWindow* dialogOwner = nullptr;
    QWindow* boxOwner = nullptr;
    WhenModal<TestDialog>([&](TestDialog* shownMain) {
        mainOwner = OwnerOf(shownMain);
        WhenTrue(
            [&] {
                if (QApplication::activeModalWidget() != &dialog || !dialog.isVisible()) {
                    return false;
                }
                dialogOwner = OwnerOf(&dialog);
                WhenModal<QMessageBox>([&](QMessageBox* box) {
                    boxOwner = OwnerOf(box);
                    box->button(QMessageBox::Ok)->click();
                });
                AfxMessageBox(QStringLiteral("x"));
                dialog.EndDialog(IDCANCEL);
                return true;
            },
            5000);
        dialog.DoModal();
        shownMain->EndDialog(IDCANCEL);
    });
    main.DoModal();
    EXPECT_EQ(mainOwner, nullptr);
    EXPECT_EQ(dialogOwner, main.windowHandle());
    EXPECT_EQ(boxOwner, dialog.windowHandle());
}

}  // namespace
