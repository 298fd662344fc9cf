#include "tests/e2e/faults/served_image.h"

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/update_service.h"
#include "state/shared_pointers.h"
#include "tools/testkit/image_builder.h"

ServedImage::ServedImage(const std::string& folder, std::vector<uint8_t> firmware)
    : m_path(folder + "/firmware.bin"),
      m_firmware(std::move(firmware)),
      m_header(testkit::SampleHeaderBlock()) {
    testkit::ImageContents contents;
    contents.firmware = m_firmware;
    testkit::WriteBytesToFile(m_path, testkit::ValidImage(contents).Build());
}

ServedImage::~ServedImage() {
    StopUpdateService();
    delete g_pFirmwareImage;
    g_pFirmwareImage = nullptr;
}

bool ServedImage::Load() {
    std::string info;
    g_pFirmwareImage = new FirmwareImage_tag;
    if (LoadFirmwareImage(m_path, *g_pFirmwareImage, info)) {
        return true;
    }
    delete g_pFirmwareImage;
    g_pFirmwareImage = nullptr;
    return false;
}

bool ServedImage::StartService() {
    SetPreferredServicePort(UPDATE_SERVICE_PORT);  // the lab's own namespace: the real port
    return StartUpdateService();
}
