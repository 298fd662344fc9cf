#pragma once

#include <QString>
#include <cstdint>

#include "firmware/service_status_sink.h"
#include "tools/cli/loaded_image.h"

// The loaded image and the running firmware service of one command: both end with it.
class CServiceSession {
public:
    explicit CServiceSession(IServiceStatusSink& sink);  // the service reports to sink
    ~CServiceSession();
    CServiceSession(const CServiceSession&) = delete;
    CServiceSession& operator=(const CServiceSession&) = delete;

    // Loads the image and starts the service, then prints the port on a line of its own. False,
    // with the reason on standard error, when either fails.
    bool Start(const QString& imagePath, const char* command);
    uint16_t Port() const;

private:
    CLoadedImage m_image;
};
