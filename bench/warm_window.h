#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "ui/main_wnd.h"

// Lists and draws a few rows of every kind of text, then empties the list as "刷新" does, so that
// a measurement starts with the font caches a running program has: the first rows a process ever
// draws also look up and rasterise their glyphs, once.
inline void WarmUpWindow(CMainWnd& window) {
    for (uint8_t n = 0; n < 64; ++n) {
        DeviceInfo_tag device;
        device.mac = {0x02, 0xEE, 0, 0, 0, n};
        device.ip = 0x0100000Au + (uint32_t{n} << 24);
        device.ipMode = n % 2;
        device.version = {1, n, 255};
        std::snprintf(reinterpret_cast<char*>(device.name.data()), 17, "Warm_%02u", n);
        std::snprintf(reinterpret_cast<char*>(device.model.data()), 17, "VM-%u", n);
        window.AddDevice(device);
    }
    QElapsedTimer waited;
    waited.start();
    while (window.RowsWaiting() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
    }
    window.RemoveAllDevices();
    QCoreApplication::processEvents();
}
