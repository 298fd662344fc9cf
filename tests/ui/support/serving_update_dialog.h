#pragma once

#include <string>

#include "firmware/codec/firmware_image.h"
#include "tools/testkit/image_builder.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"

// The image loaded, the service running (on a port the system chooses) and the update dialog
// made, as its buttons leave them; EndServing releases all three as the program's tear-down does.
inline void StartServing(IServiceStatusSink* serviceStatus = nullptr) {
    g_pFirmwareImage = new FirmwareImage_tag;
    std::string info;
    LoadFirmwareImageFromBytes(
        testkit::ValidImage({.firmware = testkit::SampleFirmware(1000)}).Build(), *g_pFirmwareImage,
        info);
    g_pUpdateDlg = new CUpdateDlg(serviceStatus);
    g_pUpdateDlg->SetPreferredServicePort(0);
    g_pUpdateDlg->OnStartService();
}

inline void EndServing() {
    delete g_pUpdateDlg;
    g_pUpdateDlg = nullptr;
    g_pUpdateService = nullptr;
    delete g_pFirmwareImage;
    g_pFirmwareImage = nullptr;
}
