#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "platform/instance/instance_channel.h"
#include "platform/instance/instance_lock.h"
#include "state/shared_pointers.h"
#include "tests/ui/support/idle_main_window.h"
#include "tests/ui/support/modal_helpers.h"
#include "ui/about_dlg.h"
#include "ui/main_wnd.h"

namespace {

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstDescriptorCloses) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("网络模块搜索与编程.lock"));
    int first = -1;
    ASSERT_EQ(AcquireInstanceLock(path, first), LockResult::Acquired);
    int second = -1;
    EXPECT_EQ(AcquireInstanceLock(path, second), LockResult::HeldByAnotherCopy);
    close(first);  // what the kernel does when a copy ends, however it ends
    EXPECT_EQ(AcquireInstanceLock(path, second), LockResult::Acquired);
    close(second);
}

TEST(InstanceLock, ASymbolicLinkInPlaceOfTheFileIsNotFollowed) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    const QString path = dir.filePath(QStringLiteral("planted.lock"));
    ASSERT_EQ(symlink(target.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    int fd = -1;
    EXPECT_EQ(AcquireInstanceLock(path, fd), LockResult::Failed);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(InstanceLock, PathsLiveInTheRuntimeDirectoryUnderTheTitle) {
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(InstanceLockPath(QStringLiteral("t")), QStringLiteral("/run/user/4242/t.lock"));
    EXPECT_EQ(InstanceSocketPath(QStringLiteral("t")), QStringLiteral("/run/user/4242/t.socket"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLockPath(QStringLiteral("t")),
              QStringLiteral("/tmp/t-%1.lock").arg(getuid()));
}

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
    CAboutDlg about;
    about.move(500, 400);
    about.DoModal();

    EXPECT_EQ(answer, QStringLiteral("moved 0 0"));
    EXPECT_EQ(windowAfter, QPoint(0, 0));
    EXPECT_EQ(dialogAfter, dialogBefore);
    EXPECT_EQ(window->size(), window->DialogUnitsToPixels(QRect(0, 0, 417, 176)).size());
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
