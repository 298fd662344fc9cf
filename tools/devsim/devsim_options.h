#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/devsim/fault_set.h"
#include "tools/devsim/firmware_fetch.h"
#include "tools/devsim/module_plant.h"

enum class AnswerTarget { kSender, kGroup };

struct DevsimOptions {
    uint32_t count = 1;
    uint32_t seed = 1;
    std::vector<std::string> interfaces;  // empty: every multicast-capable interface
    AnswerTarget answer = AnswerTarget::kSender;
    uint32_t spreadMs = 0;  // 0: all replies of a scan back to back
    std::string logPath;    // empty: no log; "-": standard output
    std::optional<double> seconds;
    FaultSet faults;
    FetchSettings fetch;
    ModuleOverrides identity;
    uint32_t restartMs = 2000;  // silent after a whole fetch, as a module restarting
};

enum class ParseResult { kRun, kHelp, kVersion, kError };

// kHelp, kVersion and kError leave the text to print in message.
ParseResult ParseDevsimOptions(int argc, const char* const* argv, DevsimOptions& options,
                               std::string& message);
