#include "bench/firmware_service/limit_fetch.h"

#include <cstring>

#include "bench/firmware_service/limit_server.h"

size_t CLimitFetch::Start(uint8_t* request) {
    std::memset(request, 0, kLimitRequestSize);
    return kLimitRequestSize;
}

size_t CLimitFetch::Next(const uint8_t* /*reply*/, size_t size, uint8_t* request) {
    if (size != kLimitReplySize) {
        failed = true;
        return 0;
    }
    return requests < m_exchanges ? Start(request) : 0;
}
