#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reply elements a faulty module can leave out.
enum class MissingElement : uint8_t { kMac = 0, kAddressing = 1, kName = 2 };

struct FetchPause {
    uint32_t offset = 0;  // pause once the module's own offset has reached this
    uint32_t ms = 0;
};

// Where the first reply a module ignores as lost lies: a piece offset, or the end of the firmware
// (the piece without data).
constexpr uint32_t kDropAtTheEnd = UINT32_MAX;

// The named failure modes of one run; every module of the run has them.
struct FaultSet {
    bool neverAnswer = false;                      // scans are logged but never answered
    bool badChecksum = false;                      // replies carry a wrong checksum
    std::optional<MissingElement> missingElement;  // replies lack this required element
    bool answerTwiceDifferent = false;    // two replies per scan, the second with other extInfo
    bool oversize = false;                // replies padded past the PC's 1024-byte receive buffer
    bool ignoreSetNetwork = false;        // set-network commands are logged but not applied
    uint32_t noise = 0;                   // junk datagrams sent to the scanner with every scan
    uint32_t dropEvery = 0;               // firmware fetch: ignore every k-th reply (k >= 2)
    std::optional<FetchPause> pauseAt;    // firmware fetch: stop for a while, then go on
    std::optional<uint32_t> dropReplyAt;  // firmware fetch: lose the first reply there once
    bool bootOld = false;                 // after a whole fetch, comes back at its old version
    bool noReturn = false;                // after a whole fetch, never answers again
};

// Adds one --fault argument ("bad-checksum", "missing-element=name", "drop-every=5",
// "pause-at=4096:1500", "drop-reply=end", ...). False, with a message, for an unknown or malformed
// name.
bool AddFault(std::string_view text, FaultSet& faults, std::string& error);

// The accepted names, for --help.
const char* FaultHelp();
