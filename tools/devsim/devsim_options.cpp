#include "tools/devsim/devsim_options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "vemo_version.h"

namespace {

constexpr uint32_t kMaxModules = 1u << 24;  // the MAC carries the index in three bytes

const char kUsage[] =
    "Usage: vemo-devsim [options]\n"
    "Simulated network modules: they answer scans on UDP 55356 (group 224.0.0.252), apply\n"
    "set-network commands, and fetch firmware from the PC's firmware service when told to.\n"
    "\n"
    "  --count N            number of modules (default 1)\n"
    "  --seed S             derives every module's MAC, name, model, version, address (default 1)\n"
    "  --address A.B.C.D    every module reports this address (as modules fresh from the\n"
    "                       factory do); let it be the simulator's own, so that the modules\n"
    "                       fetch firmware from the address they report\n"
    "  --model TEXT         every module reports this model (at most 16 bytes) and skips an\n"
    "                       update-all for another model; without it they take every one\n"
    "  --interface NAME     join the group on this interface; repeatable (default: every\n"
    "                       multicast-capable interface)\n"
    "  --answer sender|group  reply to the scanner's address and port (default) or to\n"
    "                       224.0.0.252:55356 out of the interface the scan came in on\n"
    "  --spread-ms T        spread each scan's replies over T ms (default 0: back to back)\n"
    "  --log FILE           one JSON line per event (\"-\": standard output)\n"
    "  --seconds N          stop after N seconds (default: at SIGTERM or SIGINT)\n"
    "  --fetch-timeout-ms T ask the firmware service again after T ms without reply (200)\n"
    "  --fetch-attempts N   give a fetch up after N unanswered sends of one request (15)\n"
    "  --restart-ms T       after a whole fetch a module restarts: it answers no scan for T ms,\n"
    "                       then reports the image's version (default 2000)\n"
    "  --boot-version X.Y.Z the version a whole fetch brings when the command named none\n"
    "                       (update-one); without it such a module keeps its own\n"
    "  --version            print the program's name and version\n"
    "  --fault NAME         a failure mode; repeatable:\n";

bool ParseUnsigned(std::string_view text, uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

bool ParseSeconds(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end && std::isfinite(value) &&
           value >= 0;
}

// "1.4.0": three numbers of 0 to 255.
bool ParseVersionText(std::string_view text, std::array<uint8_t, 3>& version) {
    for (size_t i = 0; i < version.size(); ++i) {
        const size_t dot = i + 1 < version.size() ? text.find('.') : text.size();
        uint32_t part = 0;
        if (dot == std::string_view::npos || !ParseUnsigned(text.substr(0, dot), part) ||
            part > 255) {
            return false;
        }
        version[i] = static_cast<uint8_t>(part);
        text = dot < text.size() ? text.substr(dot + 1) : std::string_view();
    }
    return true;
}

// One option with its value; false with a message for a bad value.
bool ApplyOption(std::string_view name, std::string_view value, DevsimOptions& options,
                 std::string& message) {
    uint32_t number = 0;
    if (name == "--count") {
        if (!ParseUnsigned(value, options.count) || options.count == 0 ||
            options.count > kMaxModules) {
            message = "--count takes 1 to " + std::to_string(kMaxModules);
            return false;
        }
    } else if (name == "--seed") {
        if (!ParseUnsigned(value, options.seed)) {
            message = "--seed takes an unsigned 32-bit number";
            return false;
        }
    } else if (name == "--address") {
        in_addr address{};
        if (inet_pton(AF_INET, std::string(value).c_str(), &address) != 1) {
            message = "--address takes an IPv4 address like 192.168.1.254";
            return false;
        }
        options.identity.ip = address.s_addr;
    } else if (name == "--model") {
        std::array<uint8_t, 17> model{};
        if (value.empty() || value.size() >= model.size()) {
            message = "--model takes a text of 1 to 16 bytes";
            return false;
        }
        std::copy(value.begin(), value.end(), model.begin());
        options.identity.model = model;
    } else if (name == "--interface") {
        options.interfaces.emplace_back(value);
    } else if (name == "--answer") {
        if (value != "sender" && value != "group") {
            message = "--answer takes sender or group";
            return false;
        }
        options.answer = value == "group" ? AnswerTarget::kGroup : AnswerTarget::kSender;
    } else if (name == "--spread-ms") {
        if (!ParseUnsigned(value, options.spreadMs)) {
            message = "--spread-ms takes a number of milliseconds";
            return false;
        }
    } else if (name == "--log") {
        options.logPath = value;
    } else if (name == "--seconds") {
        double seconds = 0;
        if (!ParseSeconds(value, seconds)) {
            message = "--seconds takes a number of seconds";
            return false;
        }
        options.seconds = seconds;
    } else if (name == "--fetch-timeout-ms") {
        if (!ParseUnsigned(value, number) || number == 0) {
            message = "--fetch-timeout-ms takes a positive number of milliseconds";
            return false;
        }
        options.fetch.replyTimeoutMs = number;
    } else if (name == "--fetch-attempts") {
        if (!ParseUnsigned(value, number) || number == 0) {
            message = "--fetch-attempts takes a positive number";
            return false;
        }
        options.fetch.maxAttempts = static_cast<int>(number);
    } else if (name == "--restart-ms") {
        if (!ParseUnsigned(value, options.restartMs)) {
            message = "--restart-ms takes a number of milliseconds";
            return false;
        }
    } else if (name == "--boot-version") {
        std::array<uint8_t, 3> version{};
        if (!ParseVersionText(value, version)) {
            message = "--boot-version takes a version like 1.4.0";
            return false;
        }
        options.identity.bootVersion = version;
    } else if (name == "--fault") {
        return AddFault(value, options.faults, message);
    } else {
        message = "unknown option " + std::string(name);
        return false;
    }
    return true;
}

}  // namespace

ParseResult ParseDevsimOptions(int argc, const char* const* argv, DevsimOptions& options,
                               std::string& message) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            message = std::string(kUsage) + FaultHelp();
            return ParseResult::kHelp;
        }
        if (name == "--version") {
            message = "vemo-devsim " VEMO_VERSION "\n";
            return ParseResult::kVersion;
        }
        if (i + 1 >= argc) {
            message = name.starts_with("--") ? std::string(name) + " needs a value"
                                             : "unknown argument " + std::string(name);
            return ParseResult::kError;
        }
        if (!ApplyOption(name, argv[++i], options, message)) {
            return ParseResult::kError;
        }
    }
    options.fetch.dropEvery = options.faults.dropEvery;
    options.fetch.pauseAt = options.faults.pauseAt;
    options.fetch.dropReplyAt = options.faults.dropReplyAt;
    return ParseResult::kRun;
}
