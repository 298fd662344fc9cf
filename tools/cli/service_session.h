#pragma once

#include <QString>
#include <cstdint>

#include "firmware/service_status_sink.h"
#include "tools/cli/loaded_image.h"

// Loads the image a command hands out; false, with the info text and the reason on standard
// error, for a bad file.
bool LoadServiceImage(CLoadedImage& image, const QString& path, const char* command);

// The running firmware service of one command, reporting to the given sink; it stops with the
// object.
class CServiceSession {
public:
    explicit CServiceSession(IServiceStatusSink& sink);
    ~CServiceSession();
    CServiceSession(const CServiceSession&) = delete;
    CServiceSession& operator=(const CServiceSession&) = delete;

    // Starts the service, then prints its port on a line of its own. False, with the reason on
    // standard error, when it cannot start.
    bool Start(const char* command);
    uint16_t Port() const;
};
