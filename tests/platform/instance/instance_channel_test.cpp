#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "platform/instance/instance_channel.h"
#include "tests/support/modal_helpers.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/about_dlg.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"

namespace {

// The running copy's listener, in a directory of its own, and the main window it moves.
class ChannelRequest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(channel.Listen(socketPath));
        window->move(300, 200);
        window->show();
    }

    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("vemo.socket"));
    std::unique_ptr<CMainWnd> window = NewIdleMainWindow();
    InstanceChannel channel{[]() -> QWidget* { return g_pMainWnd; }};
};

// A second copy's request, answered while a modal dialog is open over the main window.
TEST_F(ChannelRequest, MovesTheMainWindowNotTheDialogOverIt) {
    QString answer;
    QPoint dialogBefore, dialogAfter, windowAfter;
    WhenModal<CAboutDlg>([&](CAboutDlg* about) {
        dialogBefore = about->pos();
        // The asking side blocks as a second copy does, so it runs on a thread of its own while
        // this modal loop serves the request.
        std::unique_ptr<QThread> asker(
            QThread::create([&] { answer = AskRunningCopyToActivate(socketPath); }));
        asker->start();
        while (!asker->wait(5)) {
            QCoreApplication::processEvents();
        }
        windowAfter = window->pos();
        dialogAfter = about->pos();
        about->EndDialog(IDOK);
    });
    const QSize windowBefore = window->size();
    CAboutDlg about;
    about.move(500, 400);
    about.DoModal();

    EXPECT_EQ(answer, QStringLiteral("moved 0 0"));
    EXPECT_EQ(windowAfter, QPoint(0, 0));
    EXPECT_EQ(dialogAfter, dialogBefore);
    EXPECT_EQ(window->size(), windowBefore);
}

TEST_F(ChannelRequest, ARequestOtherThanActivateIsDropped) {
    QLocalSocket peer;
    peer.connectToServer(socketPath);
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write("move 5 5\n");
    peer.flush();
    for (int i = 0; i < 20 && peer.state() == QLocalSocket::ConnectedState; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), QPoint(300, 200));
}

}  // namespace

namespace {

// A minimised window comes back as it was before, and a maximised one keeps its size.
TEST(BringWindowForward, KeepsAMaximisedWindowMaximisedAndRestoresAMinimisedOne) {
    for (const Qt::WindowState before : {Qt::WindowNoState, Qt::WindowMaximized}) {
        for (const bool minimised : {false, true}) {
            std::unique_ptr<CMainWnd> window = NewIdleMainWindow();
            window->setWindowState(before);
            window->show();
            if (minimised) {
                window->showMinimized();
            }
            BringWindowForward(window.get());
            const Qt::WindowStates kept = Qt::WindowMinimized | Qt::WindowMaximized;
            EXPECT_EQ(window->windowState() & kept, Qt::WindowStates(before))
                << before << " minimised " << minimised;
            if (before == Qt::WindowNoState) {
                EXPECT_EQ(window->pos(), QPoint(0, 0));
            }
        }
    }
}

}  // namespace
