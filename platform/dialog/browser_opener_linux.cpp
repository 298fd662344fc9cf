#include "platform/dialog/browser_opener.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
// What is kept of the opener's error output: its message, not whatever a browser writes later.
constexpr qsizetype kReasonLimit = 2048;

// xdg-open reports "no method available" on stderr and in its exit status, not to the caller of
// a desktop service, so it runs as a child process whose end is watched.
class CBrowserOpener : public QProcess {
public:
    CBrowserOpener(const QUrl& page, std::function<void(const QString&)> failed)
        : QProcess(QCoreApplication::instance()), m_page(page), m_failed(std::move(failed)) {
        setStandardOutputFile(QProcess::nullDevice());
        connect(this, &QProcess::readyReadStandardError, this, &CBrowserOpener::KeepReason);
        connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                Fail(QStringLiteral("xdg-open: %1").arg(errorString()));
            }
        });
        connect(this, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
            if (how == QProcess::NormalExit && status == 0) {
                deleteLater();
                return;
            }
            KeepReason();
            // Its last line says why; the ones before name the browsers it tried.
            const QString reason =
                QString::fromLocal8Bit(m_reason).trimmed().split(u'\n').last().trimmed();
            Fail(reason.isEmpty()
                     ? QStringLiteral("xdg-open %1 (%2)").arg(m_page.toString()).arg(status)
                     : reason);
        });
    }

private:
    void KeepReason() {
        m_reason += readAllStandardError();
        if (m_reason.size() > kReasonLimit) {
            m_reason = m_reason.first(kReasonLimit);
        }
    }
    void Fail(const QString& reason) {
        if (m_failed) {
            const auto failed = std::move(m_failed);
            m_failed = nullptr;
            failed(reason);
        }
        deleteLater();
    }

    QUrl m_page;
    std::function<void(const QString&)> m_failed;
    QByteArray m_reason;
};
}  // namespace

void OpenInBrowser(const QUrl& page, std::function<void(const QString& reason)> failed) {
    auto* opener = new CBrowserOpener(page, std::move(failed));
    opener->start(QStringLiteral("xdg-open"), {page.toString(QUrl::FullyEncoded)});
}
