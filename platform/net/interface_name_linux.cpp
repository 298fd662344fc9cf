/*
 * Looks the index up with if_indextoname; a null answer becomes an empty string.
 */
#include "platform/net/interface_name.h"

#include <net/if.h>

std::string InterfaceName(uint32_t ifIndex) {
    char name[IF_NAMESIZE] = {};
    return if_indextoname(ifIndex, name) != nullptr ? std::string(name) : std::string();
}
