#pragma once

#include "platform/net/socket_api.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event.h"

// What a requester sees of one answered request, as a fetch event: nothing for a request that
// got no reply. A piece request past the end of the firmware data is PastEnd; one exactly at the
// end is the last Piece, at 100 %. `request` is the datagram the answer was made from.
std::optional<FetchEvent> FetchEventOfAnswer(const uint8_t* request, size_t size,
                                             const ServiceAnswer& answer,
                                             const FirmwareImage_tag* image,
                                             const sockaddr_in& from, uint32_t arrivalIfIndex);
