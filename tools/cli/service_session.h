#pragma once

#include <QCommandLineParser>
#include <QString>
#include <cstdint>
#include <cstdio>

#include "firmware/codec/service_datagram.h"
#include "firmware/service_status_sink.h"
#include "tools/cli/loaded_image.h"

// Loads the image a command hands out; false, with the info text and the reason on standard
// error, for a file that cannot be used (the command's exit status is then kExitImageUnusable).
bool LoadServiceImage(CLoadedImage& image, const QString& path, const char* command);

// The port the firmware service is to take.
struct ServicePort {
    uint16_t port = UPDATE_SERVICE_PORT;
    bool fallBack = true;  // when the port is taken, any free port the system picks
};

// --port N: exactly port N, or with 0 the service's port when it is free and any free port when
// not. Without --port the answer is `absent`. False, with the message, for a value that is not a
// port.
void AddServicePortOption(QCommandLineParser& parser);
bool ReadServicePortOption(const QCommandLineParser& parser, const char* command,
                           ServicePort absent, ServicePort& out);

// The running firmware service of one command, reporting to the given sink; it stops with the
// object.
class CServiceSession {
public:
    explicit CServiceSession(IServiceStatusSink& sink);
    ~CServiceSession();
    CServiceSession(const CServiceSession&) = delete;
    CServiceSession& operator=(const CServiceSession&) = delete;

    // Starts the service on the port, then prints the port on a line of its own to portLine.
    // False, with the reason on standard error (for a port that is held: the program holding it,
    // when the system tells), when it cannot start; the command's exit status is then kExitNoPort.
    bool Start(const char* command, ServicePort port = {}, FILE* portLine = stdout);
    uint16_t Port() const;
};
