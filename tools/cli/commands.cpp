#include "tools/cli/command.h"

// The command table: one line per command, each defined in its own cmd_<name>.cpp.
#define VEMO_CLI_COMMANDS(COMMAND)  \
    COMMAND(kScanCommand)           \
    COMMAND(kSetCommand)            \
    COMMAND(kPlanCommand)           \
    COMMAND(kApplyCommand)          \
    COMMAND(kUpdateCommand)         \
    COMMAND(kServeCommand)          \
    COMMAND(kImageCommand)          \
    COMMAND(kHistoryCommand)        \
    COMMAND(kCampaignsCommand)      \
    VEMO_CLI_WATCH_COMMAND(COMMAND) \
    /* new commands above this line */

#ifdef VEMO_CLI_WATCH
#define VEMO_CLI_WATCH_COMMAND(COMMAND) COMMAND(kWatchCommand)
#else
#define VEMO_CLI_WATCH_COMMAND(COMMAND)
#endif

#define VEMO_CLI_DECLARE(command) extern const CliCommand command;
#define VEMO_CLI_ENTRY(command) &command,

VEMO_CLI_COMMANDS(VEMO_CLI_DECLARE)

std::span<const CliCommand* const> CliCommands() {
    static const CliCommand* const table[] = {VEMO_CLI_COMMANDS(VEMO_CLI_ENTRY)};
    return table;
}
