#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a web page in the desktop's browser without waiting for it. When no browser could be
// started, `failed` runs later on the event loop with the opener's own reason.
void OpenInBrowser(const QUrl& page, std::function<void(const QString& reason)> failed);
