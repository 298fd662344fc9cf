/*
 * Asks the kernel for one socket's memory counters, and gives zeros when the call fails or the
 * answer ends before the drop counter.
 */
#include "tests/e2e/flood/socket_queue.h"

#include <linux/sock_diag.h>
#include <sys/socket.h>

SocketQueue ReadSocketQueue(int fd) {
    uint32_t meminfo[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof meminfo;
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, meminfo, &length) != 0 ||
        length <= SK_MEMINFO_DROPS * sizeof(uint32_t)) {
        return {};
    }
    return {meminfo[SK_MEMINFO_RMEM_ALLOC], meminfo[SK_MEMINFO_DROPS]};
}
