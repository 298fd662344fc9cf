// Feeds 10,000 distinct devices through the device seam into a shown main window (offscreen, no
// interfaces), one by one as replies would arrive, and reports the time and the resident memory.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dialog/list_control.h"
#include "protocol/device_sink.h"
#include "tools/testkit/process_memory.h"
#include "ui/main_wnd.h"

namespace {

constexpr int kDevices = 10000;

DeviceInfo_tag NumberedDevice(int n) {
    DeviceInfo_tag device;
    device.mac = {0x02,
                  0x00,
                  0x00,
                  static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 8),
                  static_cast<uint8_t>(n)};
    const uint8_t ip[4] = {10, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)};
    std::memcpy(&device.ip, ip, 4);
    device.version = {2, 0, static_cast<uint8_t>(n)};
    std::snprintf(reinterpret_cast<char*>(device.name.data()), 17, "MODULE_%05d", n);
    std::snprintf(reinterpret_cast<char*>(device.model.data()), 17, "VM-100");
    return device;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CMainWnd window(nullptr, std::vector<NetworkInfo_tag>{});
    window.OnInitDialog();
    window.killTimer(window.m_nTimer);
    window.show();
    QApplication::processEvents();
    const int64_t before = ResidentKiB();

    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < kDevices; ++n) {
        AddDevice(NumberedDevice(n));
    }
    const double insertMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    window.m_list->scrollToBottom();
    QApplication::processEvents();  // lay out and paint the grown list once
    const double shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    const int64_t after = ResidentKiB();
    std::printf("rows listed: %d\n", window.m_list->GetItemCount());
    std::printf("insert %d devices one by one: %.1f ms (%.2f us each)\n", kDevices, insertMs,
                insertMs * 1000.0 / kDevices);
    std::printf("insert and first paint: %.1f ms\n", shownMs);
    std::printf("resident memory: %.1f MiB with the window, %.1f MiB before the rows\n",
                static_cast<double>(after) / 1024.0, static_cast<double>(before) / 1024.0);
    std::printf("goals: well under 1000 ms (%s), well under 80 MiB (%s)\n",
                shownMs < 1000 ? "met" : "NOT MET", after < 80 * 1024 ? "met" : "NOT MET");
    return window.m_list->GetItemCount() == kDevices ? 0 : 1;
}
