#pragma once

#include <QTest>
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

// Runs the event loop until every merged record's row has gone in (they go in at the screen's
// pace); false when that took longer than a bound.
inline bool WaitForNewRows(const CMainWnd& window) {
    return QTest::qWaitFor([&] { return !window.RowsWaiting(); }, 5000);
}
