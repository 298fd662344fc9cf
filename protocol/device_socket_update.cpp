#include "firmware/codec/firmware_image.h"
#include "firmware/update_service.h"
#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "state/shared_pointers.h"

// Both commands lead the devices to the running firmware service, on whatever port it is bound to.

void CDeviceSocket::SendUpdate(const DeviceInfo_tag& device) {
    if (!g_pUpdateService) {
        return;
    }
    const auto frame =
        EncodeUpdateOne(device, static_cast<uint16_t>(g_pUpdateService->boundPort), m_random);
    SendToGroup(frame);
}

void CDeviceSocket::SendUpdateAll() {
    if (!g_pFirmwareImage || !g_pUpdateService) {
        return;
    }
    const FirmwareImage_tag& image = *g_pFirmwareImage;
    const auto frame = EncodeUpdateAll(static_cast<uint16_t>(g_pUpdateService->boundPort),
                                       image.Payload(image.version),
                                       image.Payload(image.applicableModel), m_random);
    SendToGroup(frame);
}
