#pragma once

#include "protocol/codec/device_info.h"
#include "protocol/codec/reply_decoder.h"
#include "protocol/device_sink.h"

class CDeviceSocket;

// Validates one received datagram (unscrambling it in place) and hands a complete device record,
// tied to `socket`, to `sink`. Anything else is dropped; the answer says why (kNone when the
// record went to the sink; an empty or missing buffer counts as too short).
ReplyFault ParseReply(uint8_t* buffer, int count, CDeviceSocket* socket, IDeviceSink& sink);
