#include "tools/cli/checked_output.h"

#include <cerrno>
#include <cstring>

void CCheckedOutput::NoteFailure() {
    if (m_error == 0) {
        m_error = errno != 0 ? errno : EIO;
    }
}

void CCheckedOutput::Write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void CCheckedOutput::Write(std::string_view utf8) {
    if (m_error != 0) {
        return;  // the output is lost already; the command reports it at its end
    }
    errno = 0;
    if (std::fwrite(utf8.data(), 1, utf8.size(), m_file) != utf8.size()) {
        NoteFailure();
    }
}

void CCheckedOutput::Flush() {
    errno = 0;
    if (m_error == 0 && (std::fflush(m_file) != 0 || std::ferror(m_file))) {
        NoteFailure();
    }
}

bool CCheckedOutput::Finish(QString& reason) {
    Flush();
    if (m_error == 0) {
        return true;
    }
    reason = QString::fromLocal8Bit(std::strerror(m_error));
    return false;
}
