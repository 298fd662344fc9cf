#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <string>

#include "protocol/codec/device_info.h"
#include "protocol/device_socket.h"
#include "tests/support/loopback_udp.h"

// A device socket on 127.0.0.1 with a system-chosen port, made without Open (which would try the
// devices' fixed port and the multicast group); its requests go to `receiver` instead of the group.
inline bool OpenOnLoopback(CDeviceSocket& socket, const LoopbackUdp* receiver = nullptr) {
    if (!socket.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1")) {
        return false;
    }
    if (receiver != nullptr) {
        socket.m_dest = receiver->address();
    }
    return true;
}

inline uint16_t BoundPortOf(CDeviceSocket& socket) {
    return socket.BoundPort();
}

// A record with every field set, distinct per number.
inline DeviceInfo_tag SampleDevice(uint16_t number) {
    DeviceInfo_tag device;
    device.ip = htonl(0x0A000000u | number);
    device.mask = inet_addr("255.255.0.0");
    device.gateway = inet_addr("10.0.255.254");
    device.mac = {
        0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
    device.ipMode = 1;
    const std::string name = "Dev_" + std::to_string(number);
    std::copy(name.begin(), name.end(), device.name.begin());
    const std::string model = "VM-100";
    std::copy(model.begin(), model.end(), device.model.begin());
    device.version = {1, 2, 10};
    device.extInfo.fill(static_cast<uint8_t>(number));
    return device;
}
