#pragma once

#include <memory>
#include <vector>

#include "ui/main_wnd.h"

// The main window initialised on no interfaces, with its timer stopped so that a test steps the
// ticks itself (or has none).
inline std::unique_ptr<CMainWnd> NewIdleMainWindow() {
    auto window = std::make_unique<CMainWnd>(nullptr, std::vector<NetworkInfo_tag>{});
    window->OnInitDialog();
    window->killTimer(window->m_nTimer);
    return window;
}
