#pragma once

#include <algorithm>
#include <string_view>

#include "protocol/codec/device_info.h"

namespace testkit {

// A module whose texts try every way a text can mislead a reader of vemo-cli's output: its name
// holds a leading "=", a comma, quotes, a line feed, ESC (a screen-clearing sequence) and DEL; its
// model holds Chinese characters (code page 936) that take two columns each.
inline constexpr std::string_view kCraftedName = "=Hi,\"q\"\n\x1b[2J\x7f";
inline constexpr std::string_view kCraftedModel =
    "\xC4\xA3\xBF\xE9\xD6\xD0\xCE\xC4-@x";  // 模块中文-@x

inline DeviceInfo_tag CraftedModule() {
    DeviceInfo_tag module;
    module.mac = {0x02, 0xC0, 0xFF, 0xEE, 0x00, 0x01};
    std::copy(kCraftedName.begin(), kCraftedName.end(), module.name.begin());
    std::copy(kCraftedModel.begin(), kCraftedModel.end(), module.model.begin());
    module.version = {1, 2, 10};
    module.ip = 0x0500000A;  // 10.0.0.5
    module.mask = 0x00FFFFFF;
    module.gateway = 0x0100000A;
    module.ipMode = 2;
    return module;
}

}  // namespace testkit
