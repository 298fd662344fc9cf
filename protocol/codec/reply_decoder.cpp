/*
 * Turns a received datagram into a device record. The frame is checked and unscrambled first, then
 * a loop steps from element to element by the length bytes and passes each to a size check before
 * its data is copied. Flags note which of the required elements were filled, and they alone decide
 * whether the record is returned. A list that breaks off early is therefore accepted if those
 * elements came before the break.
 */
#include "protocol/codec/reply_decoder.h"

#include <algorithm>
#include <cstring>

#include "protocol/codec/frame.h"
#include "protocol/codec/reply_elements.h"

namespace {

struct RequiredSeen {
    bool mac = false;
    bool addressing = false;
    bool name = false;

    // Version, model and extended data are optional and have no flag here.
    bool All() const { return mac && addressing && name; }
};

// The bytes are copied unchanged, so the value stays in network order on any host, and data needs
// no alignment.
uint32_t AddressAt(const uint8_t* data) {
    uint32_t networkOrder = 0;
    std::memcpy(&networkOrder, data, sizeof networkOrder);
    return networkOrder;
}

// Copies the data into a 17-byte text field; its 17th byte stays the terminating zero.
template <size_t N>
void FillText(std::array<uint8_t, N>& field, const uint8_t* data) {
    // N - 1 is 16 for a 17-byte field, equal to the name and model data sizes that ApplyElement
    // checks before the copy.
    std::copy_n(data, N - 1, field.begin());
    field[N - 1] = 0;
}

// Zero marks an unknown type, and IsKnown relies on it, so a known type cannot be given a data
// size of zero.
size_t DataSizeOf(uint8_t type) {
    switch (type) {
        case ELEM_MAC:
            return kMacDataSize;
        case ELEM_ADDRESSING:
            return kAddressingDataSize;
        case ELEM_NAME:
            return kNameDataSize;
        case ELEM_VERSION:
            return kVersionDataSize;
        case ELEM_MODEL:
            return kModelDataSize;
        case ELEM_EXT:
            return kExtDataSize;
        default:
            return 0;
    }
}

bool IsKnown(uint8_t type) {
    return DataSizeOf(type) != 0;
}

// data holds at least the type's fixed data size.
void Fill(uint8_t type, const uint8_t* data, DeviceInfo_tag& record, RequiredSeen& seen) {
    namespace at = addressing_layout;
    switch (type) {
        case ELEM_MAC:
            std::copy_n(data, kMacDataSize, record.mac.begin());
            seen.mac = true;
            break;
        case ELEM_ADDRESSING:
            record.ipMode = data[at::kIpMode];
            record.ip = AddressAt(data + at::kIp);
            record.mask = AddressAt(data + at::kMask);
            record.gateway = AddressAt(data + at::kGateway);
            seen.addressing = true;
            break;
        case ELEM_NAME:
            FillText(record.name, data);
            seen.name = true;
            break;
        case ELEM_VERSION:
            std::copy_n(data, kVersionDataSize, record.version.begin());
            break;
        case ELEM_MODEL:
            FillText(record.model, data);
            break;
        case ELEM_EXT:
            std::copy_n(data, kExtDataSize, record.extInfo.begin());
            break;
        default:
            break;
    }
}

// A known element too short for its data is stepped over whole: half a MAC or half an address
// would name the wrong device.
void ApplyElement(uint8_t type, const uint8_t* data, size_t dataSize, DeviceInfo_tag& record,
                  RequiredSeen& seen) {
    // Data beyond the fixed size is ignored. A short repeat of an element leaves the earlier value
    // and its flag as they were.
    if (IsKnown(type) && dataSize >= DataSizeOf(type)) {
        Fill(type, data, record, seen);
    }
}

}  // namespace

std::optional<DeviceInfo_tag> DecodeReply(uint8_t* buffer, size_t n) {
    ReplyFault fault = ReplyFault::kNone;
    return DecodeReply(buffer, n, fault);
}

std::optional<DeviceInfo_tag> DecodeReply(uint8_t* buffer, size_t n, ReplyFault& fault) {
    // Testing the size here lets a false from OpenIncomingFrame mean a checksum mismatch and
    // nothing else.
    if (n < kMinIncomingFrameSize) {
        fault = ReplyFault::kTooShort;
        return std::nullopt;
    }
    if (!OpenIncomingFrame(buffer, n)) {
        fault = ReplyFault::kBadChecksum;
        return std::nullopt;
    }
    DeviceInfo_tag record;
    RequiredSeen seen;
    size_t p = kFrameBodyOffset;
    while (p < n) {
        const size_t length = buffer[p];
        // n - p >= 1 here, so the comparison stands for p + 1 + L > n without overflow.
        if (length == 0 || length + 1 > n - p) {
            break;
        }
        // The check above makes the type byte readable. With L = 1 the data size is 0, so no known
        // type reads the data pointer.
        ApplyElement(buffer[p + 1], buffer + p + 2, length - 1, record, seen);
        // L does not count itself: a MAC element at 6 has L = 7, its data at 8..13, and the next
        // element starts at 14.
        p += 1 + length;
    }
    if (!seen.All()) {
        fault = ReplyFault::kIncomplete;
        return std::nullopt;
    }
    fault = ReplyFault::kNone;
    return record;
}
