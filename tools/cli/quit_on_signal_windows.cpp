#include <windows.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <functional>

#include "tools/cli/quit_on_signal.h"

namespace {

// The console calls the handler on a thread of its own; the loop is reached through its queue,
// and the quitting runs on the loop's thread.
std::atomic<QEventLoop*> g_loop{nullptr};
std::function<void()> g_quit;  // used on the loop's thread only

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    QEventLoop* loop = g_loop.load();
    if (loop == nullptr) {
        return FALSE;
    }
    QMetaObject::invokeMethod(
        loop,
        [] {
            if (g_quit) {
                g_quit();
            }
        },
        Qt::QueuedConnection);
    return TRUE;
}

}  // namespace

// Ctrl+C, Ctrl+Break and closing the console stand for SIGINT.
CQuitOnSignal::CQuitOnSignal(QEventLoop& loop) {
    g_quit = [this, &loop] { Take(SIGINT, loop); };
    g_loop = &loop;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

CQuitOnSignal::~CQuitOnSignal() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_loop = nullptr;
    g_quit = nullptr;
}
