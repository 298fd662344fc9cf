#include "res/application_icon.h"

// The resources live in a static library, so nothing registers them unless asked to. Outside any
// namespace, as the registration macro requires.
static void RegisterResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(vemo);
        return true;
    }();
    (void)registered;
}

QIcon ApplicationIcon() {
    RegisterResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/vemo/vemo-128.png"));
    icon.addFile(QStringLiteral(":/vemo/vemo-256.png"));
    return icon;
}
