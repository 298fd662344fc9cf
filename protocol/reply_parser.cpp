#include "protocol/reply_parser.h"

#include "protocol/codec/reply_decoder.h"
#include "protocol/device_sink.h"

void ParseReply(uint8_t* buffer, int count, CDeviceSocket* socket) {
    if (buffer == nullptr || count <= 0) {
        return;
    }
    std::optional<DeviceInfo_tag> device = DecodeReply(buffer, static_cast<size_t>(count));
    if (!device) {
        return;
    }
    device->socket = socket;
    AddDevice(*device);
}
