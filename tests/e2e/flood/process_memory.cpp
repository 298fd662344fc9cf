/*
 * Scans /proc/self/status key by key, skipping the rest of each other line, until it meets VmRSS.
 */
#include "tests/e2e/flood/process_memory.h"

#include <fstream>
#include <string>

int64_t ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            int64_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}
