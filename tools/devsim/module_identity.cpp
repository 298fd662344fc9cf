#include "tools/devsim/module_identity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "模块" in code page 936.
constexpr char kModelPrefix[] = "\xC4\xA3\xBF\xE9-M";

uint16_t FoldSeed(uint32_t seed) {
    return static_cast<uint16_t>(seed ^ (seed >> 16));
}

template <size_t N>
void CopyText(std::array<uint8_t, N>& field, const std::string& text) {
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);  // first octet in the first byte
    return value;
}

}  // namespace

DeviceInfo_tag MakeModule(uint32_t index, uint32_t seed) {
    const uint16_t run = FoldSeed(seed);
    DeviceInfo_tag module;
    module.mac = {0x02,
                  static_cast<uint8_t>(run >> 8),
                  static_cast<uint8_t>(run),
                  static_cast<uint8_t>(index >> 16),
                  static_cast<uint8_t>(index >> 8),
                  static_cast<uint8_t>(index)};

    char name[32];
    std::snprintf(name, sizeof name, "Mod%04X_%u", run, index + 1);
    CopyText(module.name, name);
    std::string model = kModelPrefix;
    model += std::to_string(index + 1);
    CopyText(module.model, model);
    module.version = {static_cast<uint8_t>(1 + run % 9 + (index >> 16)),
                      static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};

    // Addresses are data the module reports; nothing is ever sent to them.
    const uint32_t host = index + 2;
    const uint8_t net = static_cast<uint8_t>(100 + run % 100 + (host >> 16));
    module.ip = Ipv4(10, net, static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host));
    module.mask = Ipv4(255, 255, 0, 0);
    module.gateway = Ipv4(10, net, 0, 1);
    module.ipMode = static_cast<uint8_t>(index % 3);  // 0 DHCP, 1 static, 2 static shown as such

    for (size_t i = 0; i < module.extInfo.size(); ++i) {
        module.extInfo[i] = static_cast<uint8_t>(run + index * 7 + i);
    }
    return module;
}
