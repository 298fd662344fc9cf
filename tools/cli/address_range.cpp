#include "tools/cli/address_range.h"

#include <algorithm>

#include "protocol/codec/device_info_text.h"

bool ParseAddressRange(const QString& text, uint32_t& network, uint32_t& prefixLength) {
    const qsizetype slash = text.indexOf(u'/');
    uint32_t address = 0;
    if (!ParseIp((slash < 0 ? text : text.left(slash)).toStdString(), address)) {
        return false;
    }
    uint32_t length = 32;
    if (slash >= 0) {
        const QString digits = text.mid(slash + 1);
        const bool plain = !digits.isEmpty() && digits.size() <= 2 &&
                           std::all_of(digits.begin(), digits.end(),
                                       [](QChar c) { return c >= u'0' && c <= u'9'; });
        length = plain ? digits.toUInt() : 33;
        if (length > 32) {
            return false;
        }
    }
    network = address;
    prefixLength = length;
    return true;
}
