#pragma once

#include <array>
#include <cstdint>

class CDeviceSocket;

// One device as seen on one local interface. A plain value: identity is (socket, mac), equality
// is byte for byte, the bytes after a text's terminating zero included.
struct DeviceInfo_tag {
    CDeviceSocket* socket = nullptr;  // the receiving socket; not owned
    uint32_t ip = 0;                  // network byte order: first octet in the first byte
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::array<uint8_t, 6> mac{};
    uint8_t ipMode = 0;              // 0 DHCP, anything else static
    std::array<uint8_t, 17> name{};  // 16 bytes as received, the 17th always zero
    std::array<uint8_t, 17> model{};
    std::array<uint8_t, 3> version{};
    std::array<uint8_t, 48> extInfo{};  // opaque; kept and compared, never shown or sent

    friend bool operator==(const DeviceInfo_tag&, const DeviceInfo_tag&) = default;
};

// The same device on the same interface: a later reply of it replaces the earlier record.
inline bool SameDevice(const DeviceInfo_tag& a, const DeviceInfo_tag& b) {
    return a.socket == b.socket && a.mac == b.mac;
}
