#include "protocol/reply_parser.h"

ReplyFault ParseReply(uint8_t* buffer, int count, CDeviceSocket* socket, IDeviceSink& sink) {
    if (buffer == nullptr || count <= 0) {
        return ReplyFault::kTooShort;
    }
    ReplyFault fault = ReplyFault::kNone;
    std::optional<DeviceInfo_tag> device = DecodeReply(buffer, static_cast<size_t>(count), fault);
    if (!device) {
        return fault;
    }
    device->socket = socket;
    sink.AddDevice(*device);
    return ReplyFault::kNone;
}
