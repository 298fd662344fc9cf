#pragma once

#include <memory>

#include "ui/main_wnd.h"

// The main window as the program starts it, on the interfaces of the current namespace, with its
// scan timer stopped so that the test steps the scan itself (OnTimer) and waits on what it shows.
inline std::unique_ptr<CMainWnd> StartSteppedWindow() {
    auto window = std::make_unique<CMainWnd>();
    window->OnInitDialog();
    window->killTimer(window->m_nTimer);
    return window;
}
