#include <cstdio>

#include "tools/devsim/devsim_options.h"
#include "tools/devsim/simulator.h"

int main(int argc, char** argv) {
    DevsimOptions options;
    std::string message;
    switch (ParseDevsimOptions(argc, argv, options, message)) {
        case ParseResult::kHelp:
        case ParseResult::kVersion:
            std::fputs(message.c_str(), stdout);
            return 0;
        case ParseResult::kError:
            std::fprintf(stderr, "vemo-devsim: %s (see --help)\n", message.c_str());
            return 2;
        case ParseResult::kRun:
            break;
    }
    Simulator simulator(std::move(options));
    return simulator.Run();
}
