#pragma once

#include <QCommandLineParser>
#include <QString>

// The options every scanning command takes: how long a cycle lasts and which interface to use.
struct ScanOptions {
    int seconds = 10;   // ticks of one scan cycle
    QString interface;  // empty: every interface
};

void AddScanOptions(QCommandLineParser& parser);
// False (with a message of vemo-cli `command` on standard error) when a value is not usable.
bool ReadScanOptions(const QCommandLineParser& parser, const char* command, ScanOptions& out);

// Parses `arguments` of the command `name`; on failure writes the error and the command's usage
// to standard error and answers false.
bool ParseCommandLine(QCommandLineParser& parser, const char* name, const QStringList& arguments);

// Writes UTF-8 text to standard output or standard error.
void PrintOut(const QString& text);
void PrintError(const QString& text);
