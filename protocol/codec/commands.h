#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "protocol/codec/device_info.h"
#include "protocol/codec/frame.h"

enum CommandCode : uint16_t {
    CMD_SCAN = 0x0000,
    CMD_SET_NETWORK = 0x0123,
    CMD_UPDATE_ONE = 0x0214,
    CMD_UPDATE_ALL = 0x0315,
};

constexpr uint16_t DEVICE_PORT = 55356;
constexpr const char* DISCOVERY_GROUP = "224.0.0.252";

constexpr size_t kScanRequestSize = 12;
constexpr size_t kSetNetworkSize = 47;
constexpr size_t kUpdateOneSize = 32;
constexpr size_t kUpdateAllSize = 33;

// Each encoder gives the sealed datagram, ready to send. The random source is asked for the seed
// first, then for the tail. Addresses are copied from the record as they are (network order).

std::array<uint8_t, kScanRequestSize> EncodeScanRequest(const RandomSource& random);
// Carries the record's mac, ipMode, ip, mask, gateway and the first 16 bytes of its name.
std::array<uint8_t, kSetNetworkSize> EncodeSetNetwork(const DeviceInfo_tag& device,
                                                      const RandomSource& random);
// Carries the record's mac, ip, mask and gateway and the firmware service's port.
std::array<uint8_t, kUpdateOneSize> EncodeUpdateOne(const DeviceInfo_tag& device,
                                                    uint16_t servicePort,
                                                    const RandomSource& random);
// version is copied only when at most 3 bytes long, applicableModel only when at most 8; a field
// not copied stays zero, as do the reserved bytes.
std::array<uint8_t, kUpdateAllSize> EncodeUpdateAll(uint16_t servicePort,
                                                    std::span<const uint8_t> version,
                                                    std::span<const uint8_t> applicableModel,
                                                    const RandomSource& random);
