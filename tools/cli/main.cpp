#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "platform/text/log_output.h"
#include "tools/cli/command.h"
#include "vemo_version.h"

// vemo-cli: the discovery and configuration core without a window, for scripts.

namespace {

// Walks details in place, printing each stretch up to a line feed by its length. Null or empty
// details print no lines, and a line feed at the very end adds no blank one.
void PrintCommandHelp(const CliCommand& command, FILE* out) {
    std::fprintf(out, "  vemo-cli %s %s\n      %s\n", command.name, command.synopsis,
                 command.summary);
    const char* line = command.details;
    while (line != nullptr && *line != '\0') {
        const char* end = std::strchr(line, '\n');
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        std::fprintf(out, "        %.*s\n", length, line);
        line = end ? end + 1 : nullptr;
    }
}

// One table for every command; each command's help says which of them it uses.
constexpr const char* kExitStatusTable =
    "\nExit status:\n"
    "  0        success\n"
    "  1        the job ran and did not fully succeed (a module failed or did not finish, a\n"
    "           write to the output failed)\n"
    "  2        invalid arguments or input; nothing was sent\n"
    "  3        an image cannot be used\n"
    "  4        nothing found (scan: no module answered; set, update: the module did not\n"
    "           answer)\n"
    "  5        a port or socket could not be had\n"
    "  128 + N  interrupted by signal N (130 for Ctrl-C)\n"
    "Messages go to standard error, data to standard output.\n";

void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "vemo-cli finds the network modules on every IPv4 interface and configures "
                 "them.\n\nUsage:\n");
    for (const CliCommand* command : CliCommands()) {
        PrintCommandHelp(*command, out);
    }
    std::fprintf(out,
                 "\n  vemo-cli --help            this text\n"
                 "  vemo-cli --version         the program's name and version\n"
                 "  vemo-cli COMMAND --help    the help of one command\n");
    std::fputs(kExitStatusTable, out);
}

// The bare word "help" counts only as the first argument, so a command of that name could not be
// reached. After a command's name it is passed on as an ordinary argument.
bool IsHelp(const QString& argument) {
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
           argument == QLatin1String("help");
}

// Compares the whole name, case included, and answers null when no command has it.
const CliCommand* FindCommand(const QString& name) {
    for (const CliCommand* command : CliCommands()) {
        if (name == QLatin1String(command->name)) {
            return command;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    InstallLogOutput();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.isEmpty()) {
        PrintHelp(stderr);
        return kExitInvalidInput;
    }
    if (IsHelp(arguments.first())) {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (arguments.first() == QLatin1String("--version")) {
        std::puts("vemo-cli " VEMO_VERSION);
        return kExitOk;
    }
    const CliCommand* command = FindCommand(arguments.first());
    if (command == nullptr) {
        std::fprintf(stderr, "vemo-cli: unknown command '%s'; see vemo-cli --help\n",
                     arguments.first().toLocal8Bit().constData());
        return kExitInvalidInput;
    }
    arguments.removeFirst();
    if (!arguments.isEmpty() && (arguments.first() == QLatin1String("--help") ||
                                 arguments.first() == QLatin1String("-h"))) {
        PrintCommandHelp(*command, stdout);
        return kExitOk;
    }
    return command->run(arguments);
}
