/*
 * Finds an interface's alias in two lookups, index to LUID and LUID to alias, then converts it to
 * UTF-8. A failed lookup gives an empty string.
 */
#include <winsock2.h>
// After winsock2.h, which it needs first.
#include <iphlpapi.h>

#include "platform/net/interface_name.h"

std::string InterfaceName(uint32_t ifIndex) {
    NET_LUID luid{};
    wchar_t alias[IF_MAX_STRING_SIZE + 1] = {};
    if (ConvertInterfaceIndexToLuid(ifIndex, &luid) != NO_ERROR ||
        ConvertInterfaceLuidToAlias(&luid, alias, IF_MAX_STRING_SIZE + 1) != NO_ERROR) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, alias, -1, nullptr, 0, nullptr, nullptr);
    // The size includes the terminator, so 1 means an empty alias and 0 a failed conversion.
    if (size <= 1) {
        return {};
    }
    std::string name(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, alias, -1, name.data(), size, nullptr, nullptr);
    name.resize(static_cast<size_t>(size - 1));  // without the terminator
    return name;
}
