#include "tools/devsim/local_interfaces.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

unsigned InterfaceFlags(int probe, const char* name) {
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    if (ioctl(probe, SIOCGIFFLAGS, &request) != 0) {
        return 0;
    }
    return static_cast<unsigned short>(request.ifr_flags);
}

}  // namespace

std::vector<LocalInterface> MulticastInterfaces() {
    std::vector<LocalInterface> found;
    const std::unique_ptr<struct if_nameindex, decltype(&if_freenameindex)> names(if_nameindex(),
                                                                                  if_freenameindex);
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (names && probe >= 0) {
        for (const struct if_nameindex* at = names.get(); at->if_index != 0; ++at) {
            const unsigned flags = InterfaceFlags(probe, at->if_name);
            if ((flags & IFF_UP) && (flags & IFF_MULTICAST) && !(flags & IFF_LOOPBACK)) {
                found.push_back({at->if_name, at->if_index});
            }
        }
    }
    if (probe >= 0) {
        close(probe);
    }
    return found;
}

bool FindInterface(const std::string& name, LocalInterface& found) {
    const unsigned index = if_nametoindex(name.c_str());
    if (index == 0) {
        return false;
    }
    found = {name, index};
    return true;
}
