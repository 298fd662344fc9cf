#pragma once

#include <QCommandLineParser>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "firmware/codec/firmware_image.h"
#include "firmware/service_pool.h"

class CUpdateJob;

// --expect-sha256 HEX: the image file must have this SHA-256. False, with the message, for a
// value that is not 64 hexadecimal digits; without the option `out` stays empty.
void AddExpectSha256Option(QCommandLineParser& parser);
bool ReadExpectSha256Option(const QCommandLineParser& parser, const char* command,
                            std::optional<std::string>& out);

// Loads the image a command hands out; false, with the reason on standard error, for a file that
// cannot be used or whose SHA-256 is not the one expected (the command's exit status is then
// kExitImageUnusable, and nothing has been sent).
bool LoadServiceImage(FirmwareImage_tag& image, const QString& path, const char* command,
                      const std::optional<std::string>& expectedSha256);

// Starts the job's service on its threads, then says so on portLine as every service command
// does. False, with the reason on standard error, when it cannot start; the command's exit status
// is then kExitNoPort.
bool ServeImage(CUpdateJob& job, FirmwareImage_tag image, const char* command,
                const ServicePortChoice& port, unsigned threads, FILE* portLine = stdout);

// --port N: exactly port N, or with 0 the service's port when it is free and any free port when
// not. Without --port the answer is `absent`. False, with the message, for a value that is not a
// port.
void AddServicePortOption(QCommandLineParser& parser);
bool ReadServicePortOption(const QCommandLineParser& parser, const char* command,
                           const ServicePortChoice& absent, ServicePortChoice& out);

// What every command that runs a firmware service says when it has started ("firmware service on
// UDP port N", on standard output unless a command keeps that for data), and when it could not
// take its port: why, naming the program that holds it when the system tells. The command's exit
// status is then kExitNoPort.
void PrintServiceStarted(uint16_t port, FILE* out = stdout);
void PrintServicePortUnavailable(const char* command, const ServicePortChoice& choice);
