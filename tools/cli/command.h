#pragma once

#include <QStringList>
#include <span>

// One subcommand of vemo-cli. `run` gets the arguments after the command's name and answers the
// process's exit status; it runs inside the application's event loop setup (a QCoreApplication
// exists).
struct CliCommand {
    const char* name;
    const char* synopsis;  // the arguments, as shown after the name
    const char* summary;   // one line
    const char* details;   // options and exit statuses, one per line, indented by the help
    int (*run)(const QStringList& arguments);
};

// Every command, in the order the help lists them.
std::span<const CliCommand* const> CliCommands();

// Exit statuses shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;         // the job ran and did not fully succeed
constexpr int kExitInvalidInput = 2;   // invalid arguments or input; nothing sent
constexpr int kExitImageUnusable = 3;  // an image cannot be used
constexpr int kExitNothingFound = 4;   // no module found, or the named one did not answer
constexpr int kExitNoPort = 5;         // a port or socket could not be had
constexpr int kExitSignalBase = 128;   // + the signal number when interrupted
