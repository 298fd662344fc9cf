#include "tools/testkit/process_memory.h"

#include <fstream>
#include <string>
#include <string_view>

namespace {

// One "Key:   1234 kB" line of /proc/self/status.
int64_t StatusKiB(std::string_view wanted) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            int64_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace

int64_t ResidentKiB() {
    return StatusKiB("VmRSS:");
}

int64_t AnonymousResidentKiB() {
    return StatusKiB("RssAnon:");
}
