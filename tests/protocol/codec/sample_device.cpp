#include "tests/protocol/codec/sample_device.h"

#include <algorithm>
#include <cstring>

std::array<uint8_t, 17> Text(std::string_view bytes) {
    std::array<uint8_t, 17> field{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), field.size() - 1), field.begin());
    return field;
}

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t networkOrder = 0;
    std::memcpy(&networkOrder, bytes, sizeof networkOrder);
    return networkOrder;
}

DeviceInfo_tag SampleDevice() {
    DeviceInfo_tag device;
    device.ip = Address(192, 168, 1, 200);
    device.mask = Address(255, 255, 255, 0);
    device.gateway = Address(192, 168, 1, 1);
    device.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    device.ipMode = 1;
    device.name = Text("Press-Line-07-AB");
    device.model = Text("VM-200\xB0\xE5");  // code page 936 bytes stay as they are
    device.version = {1, 2, 10};
    for (size_t i = 0; i < device.extInfo.size(); ++i) {
        device.extInfo[i] = static_cast<uint8_t>(0xC0 + i);
    }
    return device;
}
