#include "firmware/firmware_service.h"

#include "firmware/firmware_logging.h"

uint16_t BindPreferredOrAny(const ServicePortChoice& choice,
                            const std::function<uint16_t(uint16_t port)>& bind) {
    const uint16_t port = bind(choice.port);
    if (port != 0 || !choice.fallBackToAny || choice.port == 0) {
        return port;
    }
    qCInfo(lcFirmware) << "port" << choice.port
                       << "is taken; the service falls back to a port the system chooses";
    return bind(0);
}
