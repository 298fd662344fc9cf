#include <gtest/gtest.h>
#include <io.h>

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/text/log_output.h"

namespace {

Q_LOGGING_CATEGORY(lcLogTest, "vemo.test", QtDebugMsg)

// What the process writes to stderr while `write` runs.
template <typename Write>
QByteArray CaptureStderr(Write write) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int saved = _dup(_fileno(stderr));
    FILE* file = _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"wb");
    _dup2(_fileno(file), _fileno(stderr));
    write();
    std::fflush(stderr);
    _dup2(saved, _fileno(stderr));
    _close(saved);
    std::fclose(file);
    QFile written(path);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(not written)");
}

}  // namespace

// Under the C runtime's ANSI code page Qt's own output turns these characters into '?'.
TEST(LogOutput, ForcedToStderrWritesUtf8InTheMessagePattern) {
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    qSetMessagePattern(QStringLiteral("%{category}: %{message}"));
    InstallLogOutput();
    const QByteArray written =
        CaptureStderr([] { qCDebug(lcLogTest).noquote() << QStringLiteral("对话框: 设备设置"); });
    qInstallMessageHandler(nullptr);
    qSetMessagePattern(QString());
    qunsetenv("QT_FORCE_STDERR_LOGGING");
    EXPECT_EQ(written, QByteArray("vemo.test: 对话框: 设备设置\n"));
}
