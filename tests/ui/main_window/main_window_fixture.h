#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "protocol/device_socket.h"
#include "res/resource_ids.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/main_wnd.h"

// The main window initialised on no interfaces, shown offscreen, with its timer stopped so that
// the test steps the ticks itself.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        window = NewIdleMainWindow();
        window->show();
    }

    QString PaneText(int id) const { return window->GetDlgItem<QLabel>(id)->text(); }

    std::unique_ptr<CMainWnd> window;
};
