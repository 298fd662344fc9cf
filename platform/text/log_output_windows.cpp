#include <windows.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>

#include "platform/text/log_output.h"

// Qt's own stderr output converts to the ANSI code page, where Chinese becomes "?". Here a console
// gets the text as UTF-16, which shows whatever its code page, and a file or pipe gets UTF-8.

namespace {

// The rule by which Qt's own output chooses stderr over the debugger's output.
bool LogsToStderr() {
    return qEnvironmentVariableIntValue("QT_FORCE_STDERR_LOGGING") != 0 ||
           qEnvironmentVariableIntValue("QT_ASSUME_STDERR_HAS_CONSOLE") != 0 ||
           GetConsoleWindow() != nullptr;
}

void WriteLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString formatted = qFormatLogMessage(type, context, message);
    if (formatted.isNull()) {
        return;  // the message pattern left nothing to print
    }
    const QString line = formatted + QLatin1Char('\n');
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
        DWORD written = 0;
        WriteConsoleW(error, reinterpret_cast<const wchar_t*>(line.utf16()),
                      static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

void InstallLogOutput() {
    // Without a console, Qt's own output goes to the debugger, which has Unicode already.
    if (LogsToStderr()) {
        qInstallMessageHandler(WriteLogLine);
    }
}
