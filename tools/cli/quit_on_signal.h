#pragma once

#include <QEventLoop>
#include <functional>
#include <memory>

class QSocketNotifier;

// While it lives, SIGINT and SIGTERM end the given event loop instead of the process, so that a
// long-running command can stop its service and say how far the devices got.
class CQuitOnSignal {
public:
    explicit CQuitOnSignal(QEventLoop& loop);
    ~CQuitOnSignal();  // the default actions again
    CQuitOnSignal(const CQuitOnSignal&) = delete;
    CQuitOnSignal& operator=(const CQuitOnSignal&) = delete;

    // The first signal calls this instead of ending the loop; a second one ends it.
    void PauseFirst(std::function<void(int signal)> pause) { m_pause = std::move(pause); }

    bool Caught() const { return m_signal != 0; }
    int Signal() const { return m_signal; }  // the last one caught; 0 for none
    // The loop was ended by a signal (a pause alone does not end it).
    bool Ended() const { return m_ended; }

private:
    void Take(int signal, QEventLoop& loop) {
        const bool first = m_signal == 0;
        m_signal = signal;
        if (first && m_pause) {
            m_pause(signal);
            return;
        }
        m_ended = true;
        loop.quit();
    }

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_pause;
    int m_signal = 0;
    bool m_ended = false;
};
