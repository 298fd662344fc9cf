#pragma once

#include <memory>

class QEventLoop;
class QSocketNotifier;

// While it lives, SIGINT and SIGTERM end the given event loop instead of the process, so that a
// long-running command can stop its service and say how far the devices got.
class CQuitOnSignal {
public:
    explicit CQuitOnSignal(QEventLoop& loop);
    ~CQuitOnSignal();  // the default actions again
    CQuitOnSignal(const CQuitOnSignal&) = delete;
    CQuitOnSignal& operator=(const CQuitOnSignal&) = delete;

    bool Caught() const { return m_signal != 0; }
    int Signal() const { return m_signal; }  // the last one caught; 0 for none

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_signal = 0;
};
