/*
 * Draws four bytes from getrandom; a short read counts as failure.
 */
#include <sys/random.h>

#include "platform/random/system_random.h"

uint32_t SystemRandom() {
    uint32_t value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        return 0;
    }
    return value;
}
