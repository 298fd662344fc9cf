#include "protocol/codec/commands.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "protocol/codec/command_layout.h"

namespace layout = command_layout;

namespace {

template <size_t N>
std::array<uint8_t, N> StartCommand(CommandCode code) {
    // The zero fill is relied on: bytes that no encoder writes, and optional fields left out, go
    // out as zero.
    std::array<uint8_t, N> frame{};
    WriteLe16(frame.data() + layout::kCode, code);
    return frame;
}

// Addresses are held in network order, so their bytes go on the wire as they lie in memory.
void PutAddress(uint8_t* at, uint32_t networkOrder) {
    std::memcpy(at, &networkOrder, layout::kAddressSize);
}

// Copies six bytes without a capacity check; both commands that carry a MAC reserve bytes 8 to 13
// for it.
void PutMac(uint8_t* at, const std::array<uint8_t, 6>& mac) {
    std::copy(mac.begin(), mac.end(), at);
}

// A field that does not fit is left out whole rather than cut, so a device never sees a partial
// version or model.
void PutIfFits(uint8_t* at, size_t capacity, std::span<const uint8_t> data) {
    // Shorter data sits at the front of its field: a 2-byte version fills offsets 10 and 11 and
    // leaves 12 zero, while a 4-byte one leaves all three zero. A receiver cannot tell a field
    // left out from one that is all zeros.
    if (data.size() <= capacity) {
        std::copy(data.begin(), data.end(), at);
    }
}

// The frame is taken by value and a sealed copy is returned, so the encoder's own frame stays as
// it was.
template <size_t N>
std::array<uint8_t, N> Sealed(std::array<uint8_t, N> frame, const RandomSource& random) {
    SealRequestFrame(frame.data(), frame.size(), random);
    return frame;
}

}  // namespace

std::array<uint8_t, kScanRequestSize> EncodeScanRequest(const RandomSource& random) {
    return Sealed(StartCommand<kScanRequestSize>(CMD_SCAN), random);
}

std::array<uint8_t, kSetNetworkSize> EncodeSetNetwork(const DeviceInfo_tag& device,
                                                      const RandomSource& random) {
    namespace at = layout::set_network;
    auto frame = StartCommand<kSetNetworkSize>(CMD_SET_NETWORK);
    PutMac(frame.data() + at::kMac, device.mac);
    frame[at::kIpMode] = device.ipMode;
    PutAddress(frame.data() + at::kIp, device.ip);
    PutAddress(frame.data() + at::kMask, device.mask);
    PutAddress(frame.data() + at::kGateway, device.gateway);
    // The record's name has 17 bytes, but the wire field has 16. Copying the whole array would put
    // its closing zero at offset 43, inside the tail.
    std::copy_n(device.name.begin(), at::kNameSize, frame.data() + at::kName);
    return Sealed(frame, random);
}

std::array<uint8_t, kUpdateOneSize> EncodeUpdateOne(const DeviceInfo_tag& device,
                                                    uint16_t servicePort,
                                                    const RandomSource& random) {
    namespace at = layout::update_one;
    auto frame = StartCommand<kUpdateOneSize>(CMD_UPDATE_ONE);
    PutMac(frame.data() + at::kMac, device.mac);
    PutAddress(frame.data() + at::kIp, device.ip);
    PutAddress(frame.data() + at::kMask, device.mask);
    PutAddress(frame.data() + at::kGateway, device.gateway);
    // The port is a host number and is written low byte first, while the addresses above keep
    // their memory order.
    WriteLe16(frame.data() + at::kPort, servicePort);
    return Sealed(frame, random);
}

std::array<uint8_t, kUpdateAllSize> EncodeUpdateAll(uint16_t servicePort,
                                                    std::span<const uint8_t> version,
                                                    std::span<const uint8_t> applicableModel,
                                                    const RandomSource& random) {
    namespace at = layout::update_all;
    auto frame = StartCommand<kUpdateAllSize>(CMD_UPDATE_ALL);
    WriteLe16(frame.data() + at::kPort, servicePort);
    // Neither omission is reported to the caller; the command is still sealed and returned without
    // the field.
    PutIfFits(frame.data() + at::kVersion, at::kVersionSize, version);
    PutIfFits(frame.data() + at::kModel, at::kModelSize, applicableModel);
    return Sealed(frame, random);
}
