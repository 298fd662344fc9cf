#include "ui/window_settings.h"

#include <QSettings>

namespace {
const QLatin1String kAutoScanKey("mainWindow/autoScan");
}

bool RememberedAutoScan() {
    return QSettings().value(kAutoScanKey, false).toBool();
}

void RememberAutoScan(bool on) {
    QSettings settings;
    settings.setValue(kAutoScanKey, on);
    settings.sync();
}
