#include <cstdio>
#include <cstring>

#include "platform/dialog/win_app.h"
#include "platform/text/log_output.h"
#include "vemo_version.h"

namespace {

constexpr char kHelp[] =
    "Usage: vemo [--help | --version]\n"
    "\n"
    "Finds the network modules on every wired and wireless IPv4 interface of this PC by\n"
    "multicast and lists them; changes a module's addressing and name, opens its web page,\n"
    "and updates module firmware through a UDP firmware service of its own. The window\n"
    "speaks Chinese, or English when chosen in its Language menu, and starts scanning as\n"
    "soon as it opens; a second copy brings the first one's window forward instead of\n"
    "starting.\n"
    "\n"
    "Options:\n"
    "      --help     print this text and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Environment:\n"
    "  VEMO_LANG  en for an English window, zh for Chinese; wins over the Language menu\n"
    "\n"
    "Any other argument is ignored. vemo-cli(1) does the same without a window.\n";

// These two print and end before the toolkit, the window or any socket exists.
bool PrintedOwnArgument(int argc, char** argv) {
    if (argc < 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("vemo " VEMO_VERSION);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (PrintedOwnArgument(argc, argv)) {
        return 0;
    }
    InstallLogOutput();
    return AfxWinMain(argc, argv);
}
