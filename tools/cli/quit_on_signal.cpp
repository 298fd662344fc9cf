#include "tools/cli/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>

namespace {

int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the signal's number, one byte, into the pipe the event loop
// watches.
void OnSignal(int signal) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

CQuitOnSignal::CQuitOnSignal(QEventLoop& loop) {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // without the pipe the signals keep their default action
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
        char byte = 0;
        while (read(g_signalPipe[0], &byte, 1) == 1) {
            Take(static_cast<unsigned char>(byte), loop);
        }
    });
    SetHandler(OnSignal);
}

CQuitOnSignal::~CQuitOnSignal() {
    if (!m_notifier) {
        return;
    }
    SetHandler(SIG_DFL);
    m_notifier.reset();
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}
