#pragma once

#include "protocol/codec/device_info.h"

class CDeviceSocket;

// Validates one received datagram (unscrambling it in place) and hands a complete device record,
// tied to `socket`, to AddDevice. Anything else is dropped without a word.
void ParseReply(uint8_t* buffer, int count, CDeviceSocket* socket);
