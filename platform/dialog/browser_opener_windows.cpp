#include <QDesktopServices>
#include <QTimer>

#include "platform/dialog/browser_opener.h"

// The shell says at once whether it could start a browser.
void OpenInBrowser(const QUrl& page, std::function<void(const QString& reason)> failed) {
    if (!QDesktopServices::openUrl(page) && failed) {
        QTimer::singleShot(0, [page, failed = std::move(failed)] { failed(page.toString()); });
    }
}
