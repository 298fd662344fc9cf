#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// Asks the kernel's routing netlink for a dump (RTM_GETLINK, RTM_GETADDR, RTM_GETROUTE, ...) and
// hands every answer message to `visit`. The request's family header is `headerSize` zero bytes
// with `family` in the first one (ifinfomsg, ifaddrmsg and rtmsg all start with it). Messages are
// passed only when their length fits inside what was received. False when the dump failed or did
// not end cleanly.
bool DumpRouteNetlink(uint16_t type, uint8_t family, size_t headerSize,
                      const std::function<void(const nlmsghdr&)>& visit);
