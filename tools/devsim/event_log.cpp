#include "tools/devsim/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "tools/devsim/monotonic_clock.h"

EventLog::~EventLog() {
    if (m_ownsFd) {
        close(m_fd);
    }
}

bool EventLog::Open(const std::string& path, int64_t startMs) {
    m_startMs = startMs;
    if (path.empty()) {
        return true;
    }
    if (path == "-") {
        m_fd = STDOUT_FILENO;
        return true;
    }
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    m_ownsFd = m_fd >= 0;
    return m_fd >= 0;
}

void EventLog::Write(JsonLine& line, int64_t nowMs, int64_t callUs) {
    if (m_fd < 0) {
        return;
    }
    const std::string text = line.Number("ms", nowMs - m_startMs)
                                 .Number("monoUs", callUs != 0 ? callUs : MonotonicUs())
                                 .Finish();
    // A failed log write must not stop the modules; there is nowhere better to report it.
    [[maybe_unused]] const ssize_t written = write(m_fd, text.data(), text.size());
}
