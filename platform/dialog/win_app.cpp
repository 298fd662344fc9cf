#include "platform/dialog/win_app.h"

#include <QApplication>

#include "platform/dialog/bundled_fonts.h"

namespace {
CWinApp* g_application = nullptr;
}

CWinApp::CWinApp() {
    g_application = this;
}

CWinApp::~CWinApp() {
    if (g_application == this) {
        g_application = nullptr;
    }
}

int AfxWinMain(int argc, char** argv) {
    QApplication toolkit(argc, argv);
    LoadBundledFonts();
    if (g_application == nullptr || !g_application->InitInstance()) {
        return 0;
    }
    return QApplication::exec();
}
