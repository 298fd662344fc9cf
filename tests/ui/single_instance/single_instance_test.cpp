#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kStartLimitMs = 15000;

// The built program, on the offscreen platform, with its own runtime directory so that the lock
// and the socket are this test's alone.
class SingleInstance : public testing::Test {
protected:
    void Start(QProcess& copy) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vemo.*.debug=true"));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::SeparateChannels);
        copy.start(QStringLiteral(VEMO_EXECUTABLE), QStringList{});
        ASSERT_TRUE(copy.waitForStarted(kStartLimitMs));
    }

    // Reads the copy's log until the line shows up or the limit passes.
    static bool WaitForLog(QProcess& copy, const QString& line, QString& log) {
        QElapsedTimer clock;
        clock.start();
        while (!log.contains(line) && clock.elapsed() < kStartLimitMs &&
               copy.state() == QProcess::Running) {
            copy.waitForReadyRead(100);
            log += QString::fromUtf8(copy.readAllStandardError());
        }
        return log.contains(line);
    }

    static void Stop(QProcess& copy) {
        copy.terminate();
        if (!copy.waitForFinished(5000)) {
            copy.kill();
            copy.waitForFinished(5000);
        }
    }

    QTemporaryDir runtime;
};

TEST_F(SingleInstance, SecondCopyEndsAndTheFirstMovesItsWindowToTheCorner) {
    QProcess first;
    Start(first);
    QString firstLog;
    ASSERT_TRUE(WaitForLog(first, QStringLiteral("main window shown"), firstLog))
        << firstLog.toStdString();

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(kStartLimitMs));
    const QString secondLog = QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(secondLog.contains(QStringLiteral("its answer: moved 0 0")))
        << secondLog.toStdString();
    EXPECT_FALSE(secondLog.contains(QStringLiteral("main window shown")));
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

TEST_F(SingleInstance, ACopyThatDiedLeavesNothingThatBlocksTheNextStart) {
    QProcess crashed;
    Start(crashed);
    QString log;
    ASSERT_TRUE(WaitForLog(crashed, QStringLiteral("main window shown"), log));
    crashed.kill();  // no clean-up of its own runs
    crashed.waitForFinished(5000);

    QProcess next;
    Start(next);
    QString nextLog;
    EXPECT_TRUE(WaitForLog(next, QStringLiteral("main window shown"), nextLog))
        << nextLog.toStdString();
    Stop(next);
}

}  // namespace
