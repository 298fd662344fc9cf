#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kStartLimitMs = 15000;

// The program scans every interface it finds as soon as it starts, so each copy runs in a network
// namespace of its own, where there is nothing to scan. Empty when no namespace can be made here.
QStringList IsolatedPrefix() {
    for (const QStringList& prefix :
         {QStringList{QStringLiteral("unshare"), QStringLiteral("--net")},
          QStringList{QStringLiteral("unshare"), QStringLiteral("--net"),
                      QStringLiteral("--map-root-user")}}) {
        QProcess probe;
        probe.start(prefix[0], prefix.mid(1) + QStringList{QStringLiteral("true")});
        if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            return prefix;
        }
    }
    return {};
}

// The built program, on the offscreen platform, with its own runtime directory so that the lock
// and the socket are this test's alone.
class SingleInstance : public testing::Test {
protected:
    void SetUp() override {
        isolation = IsolatedPrefix();
        if (isolation.isEmpty()) {
            GTEST_SKIP() << "no network namespace can be made here (needs root or user namespaces)";
        }
    }

    void Start(QProcess& copy, const QString& display = QStringLiteral(":90")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vemo.*.debug=true"));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::SeparateChannels);
        copy.start(isolation[0], isolation.mid(1) + QStringList{QStringLiteral("--"),
                                                                QStringLiteral(VEMO_EXECUTABLE)});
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

    QStringList isolation;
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

TEST_F(SingleInstance, ACopyOnAnotherDisplayStartsOnItsOwn) {
    QProcess first;
    Start(first, QStringLiteral(":91"));
    QString firstLog;
    ASSERT_TRUE(WaitForLog(first, QStringLiteral("main window shown"), firstLog))
        << firstLog.toStdString();
    QProcess second;
    Start(second, QStringLiteral(":92"));
    QString secondLog;
    EXPECT_TRUE(WaitForLog(second, QStringLiteral("main window shown"), secondLog))
        << secondLog.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(second);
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
