#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// A peer that sends something else, too much, or nothing at all is hung up on without moving
// the window, and a copy asking meanwhile is still answered.
TEST_F(ChannelRequest, ABadOrSilentPeerIsDroppedAndDoesNotHoldUpTheNextAsker) {
    struct Case {
        const char* name;
        QByteArray sent;
    };
    const Case cases[] = {
        {"another request", "move 5 5\n"},
        {"a line longer than a request may be", QByteArray(200, 'a') + '\n'},
        {"no newline", QByteArray(100, 'a')},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        window->move(300, 200);
        QLocalSocket peer;
        peer.connectToServer(socketPath);
        ASSERT_TRUE(peer.waitForConnected(1000)) << c.name;
        peer.write(c.sent);
        peer.flush();
        QString answer;
        std::unique_ptr<QThread> asker(
            QThread::create([&] { answer = AskRunningCopyToActivate(socketPath); }));
        asker->start();
        while (!asker->wait(5)) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(answer, QStringLiteral("moved 0 0")) << c.name;
        window->move(300, 200);
        // The channel hangs up on the peer: its end sees the connection close, with no answer.
        QElapsedTimer clock;
        clock.start();
        while (peer.state() == QLocalSocket::ConnectedState && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            peer.waitForReadyRead(5);
        }
        EXPECT_NE(peer.state(), QLocalSocket::ConnectedState) << c.name;
        EXPECT_EQ(peer.readAll(), QByteArray()) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(window->pos(), QPoint(300, 200)) << c.name;
    }
}

TEST(ChannelListen, TakesOverTheSocketFileOfACopyThatDied) {
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("vemo.socket"));
    {
        QFile left(socketPath);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    InstanceChannel channel{[]() -> QWidget* { return nullptr; }};
    ASSERT_TRUE(channel.Listen(socketPath));
    EXPECT_EQ(QFileInfo(socketPath).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QString answer;
    std::unique_ptr<QThread> asker(
        QThread::create([&] { answer = AskRunningCopyToActivate(socketPath); }));
    asker->start();
    while (!asker->wait(5)) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(answer, QStringLiteral("no window"));
}

TEST(ChannelListen, NoListenerGivesNoAnswer) {
    QTemporaryDir dir;
    EXPECT_EQ(AskRunningCopyToActivate(dir.filePath(QStringLiteral("vemo.socket"))), QString());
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
