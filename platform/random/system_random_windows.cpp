/*
 * Draws four bytes from the system's preferred generator, which needs no algorithm handle to be
 * opened or closed.
 */
#include <windows.h>
// After windows.h, which it needs first.
#include <bcrypt.h>

#include "platform/random/system_random.h"

uint32_t SystemRandom() {
    uint32_t value = 0;
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return BCRYPT_SUCCESS(status) ? value : 0;
}
