#pragma once

#include <cstddef>

// Where each device command keeps its fields; the encoders and the device-side decoder share it.
// Every command starts with seed, checksum and command code and ends with a 4-byte random tail.
namespace command_layout {

constexpr size_t kCode = 6;
constexpr size_t kPayload = 8;
constexpr size_t kTailSize = 4;
constexpr size_t kAddressSize = 4;
constexpr size_t kMacSize = 6;

namespace set_network {
constexpr size_t kMac = 8;
constexpr size_t kIpMode = 14;
constexpr size_t kIp = 15;
constexpr size_t kMask = 19;
constexpr size_t kGateway = 23;
constexpr size_t kName = 27;
constexpr size_t kNameSize = 16;
}  // namespace set_network

namespace update_one {
constexpr size_t kMac = 8;
constexpr size_t kIp = 14;
constexpr size_t kMask = 18;
constexpr size_t kGateway = 22;
constexpr size_t kPort = 26;
}  // namespace update_one

namespace update_all {
constexpr size_t kPort = 8;
constexpr size_t kVersion = 10;
constexpr size_t kVersionSize = 3;
constexpr size_t kModel = 13;
constexpr size_t kModelSize = 8;
}  // namespace update_all

}  // namespace command_layout
