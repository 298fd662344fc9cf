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

std::array<uint8_t, kScanRequestSize> EncodeScanRequest(const RandomSource& random);
std::array<uint8_t, kSetNetworkSize> EncodeSetNetwork(const DeviceInfo_tag& device,
                                                      const RandomSource& random);
std::array<uint8_t, kUpdateOneSize> EncodeUpdateOne(const DeviceInfo_tag& device,
                                                    uint16_t servicePort,
                                                    const RandomSource& random);
// version is copied only when at most 3 bytes long, applicableModel only when at most 8.
std::array<uint8_t, kUpdateAllSize> EncodeUpdateAll(uint16_t servicePort,
                                                    std::span<const uint8_t> version,
                                                    std::span<const uint8_t> applicableModel,
                                                    const RandomSource& random);
