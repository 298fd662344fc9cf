#include "res/application_icon.h"

#include <QImageReader>
#include <QPixmap>

// The resources live in a static library, so nothing registers them unless asked to. Outside any
// namespace, as the registration macro requires.
static void RegisterResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(vemo);
        return true;
    }();
    (void)registered;
}

namespace {

// Read as PNG by Qt's own decoder: left to guess the format, the reader first loads and asks
// every image-format plugin, which costs the window's start-up more than the decoding itself.
QPixmap ReadPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

QIcon ApplicationIcon() {
    RegisterResources();
    QIcon icon;
    icon.addPixmap(ReadPng(QStringLiteral(":/vemo/vemo-128.png")));
    icon.addPixmap(ReadPng(QStringLiteral(":/vemo/vemo-256.png")));
    return icon;
}
