#include "tests/e2e/faults/served_image.h"

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/update_offer.h"
#include "protocol/device_socket_list.h"
#include "tools/testkit/image_builder.h"

ServedImage::ServedImage(const std::string& folder, std::vector<uint8_t> firmware,
                         IServiceStatusSink* progress)
    : m_job(progress),
      m_path(folder + "/firmware.bin"),
      m_firmware(std::move(firmware)),
      m_header(testkit::SampleHeaderBlock()) {
    testkit::ImageContents contents;
    contents.firmware = m_firmware;
    contents.version = testkit::kNewerThanSimulatedModules;
    testkit::WriteBytesToFile(m_path, testkit::ValidImage(contents).Build());
}

bool ServedImage::Load() {
    std::string info;
    return LoadFirmwareImage(m_path, m_loaded, info);
}

bool ServedImage::StartService() {
    m_job.SetServeUnlisted(true);  // the modules are told by update-all of the fixture's own
    return m_job.ServeOnEventLoop(m_loaded, UPDATE_SERVICE_PORT);  // the lab's own namespace
}

void ServedImage::UpdateAll(CDeviceSocketList& sockets) const {
    const UpdateOffer_tag offer = ImageOffer(*m_job.Image(), m_job.ServicePort());
    sockets.SendUpdateAll(offer.servicePort, offer.version, offer.applicableModel);
}
