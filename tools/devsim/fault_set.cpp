#include "tools/devsim/fault_set.h"

#include <charconv>

namespace {

bool ParseNumber(std::string_view text, uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// Leaves value alone unless text is a number of at least minimum.
bool ParseAtLeast(std::string_view text, uint32_t minimum, uint32_t& value) {
    uint32_t parsed = 0;
    if (!ParseNumber(text, parsed) || parsed < minimum) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseMissingElement(std::string_view which, FaultSet& faults) {
    if (which.empty() || which == "name") {
        faults.missingElement = MissingElement::kName;
    } else if (which == "mac") {
        faults.missingElement = MissingElement::kMac;
    } else if (which == "addressing") {
        faults.missingElement = MissingElement::kAddressing;
    } else {
        return false;
    }
    return true;
}

bool ParsePause(std::string_view value, FaultSet& faults) {
    const size_t colon = value.find(':');
    FetchPause pause;
    if (colon == std::string_view::npos || !ParseNumber(value.substr(0, colon), pause.offset) ||
        !ParseNumber(value.substr(colon + 1), pause.ms)) {
        return false;
    }
    faults.pauseAt = pause;
    return true;
}

bool ParseDropReply(std::string_view where, FaultSet& faults) {
    uint32_t offset = 0;
    if (where == "end") {
        faults.dropReplyAt = kDropAtTheEnd;
    } else if (ParseNumber(where, offset) && offset != kDropAtTheEnd) {
        faults.dropReplyAt = offset;
    } else {
        return false;
    }
    return true;
}

// A fault without a value; "never-answer=3" is malformed.
bool SetFlag(bool hasValue, bool& flag) {
    if (hasValue) {
        return false;
    }
    flag = true;
    return true;
}

}  // namespace

bool AddFault(std::string_view text, FaultSet& faults, std::string& error) {
    const size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    const bool hasValue = equals != std::string_view::npos;

    bool ok = false;
    if (name == "never-answer") {
        ok = SetFlag(hasValue, faults.neverAnswer);
    } else if (name == "bad-checksum") {
        ok = SetFlag(hasValue, faults.badChecksum);
    } else if (name == "answer-twice-different") {
        ok = SetFlag(hasValue, faults.answerTwiceDifferent);
    } else if (name == "oversize") {
        ok = SetFlag(hasValue, faults.oversize);
    } else if (name == "ignore-set-network") {
        ok = SetFlag(hasValue, faults.ignoreSetNetwork);
    } else if (name == "missing-element") {
        ok = ParseMissingElement(value, faults);
    } else if (name == "noise") {
        ok = ParseAtLeast(value, 1, faults.noise);
    } else if (name == "drop-every") {
        ok = ParseAtLeast(value, 2, faults.dropEvery);
    } else if (name == "pause-at") {
        ok = ParsePause(value, faults);
    } else if (name == "boot-old") {
        ok = SetFlag(hasValue, faults.bootOld);
    } else if (name == "no-return") {
        ok = SetFlag(hasValue, faults.noReturn);
    } else if (name == "drop-reply") {
        ok = ParseDropReply(value, faults);
    }
    if (!ok) {
        error = "unknown or malformed fault: " + std::string(text);
    }
    return ok;
}

const char* FaultHelp() {
    return "  never-answer             log scans but never answer them\n"
           "  bad-checksum             answer with a wrong checksum\n"
           "  missing-element[=WHICH]  answer without the name (or mac, addressing) element\n"
           "  answer-twice-different   answer twice, the second reply with other extInfo\n"
           "  oversize                 answer with replies longer than 1024 bytes\n"
           "  ignore-set-network       log set-network commands but keep the settings\n"
           "  noise=K                  also send K junk datagrams to the scanner per scan\n"
           "  drop-every=K             firmware fetch: ignore every K-th reply (K >= 2)\n"
           "  pause-at=OFFSET:MS       firmware fetch: stop at OFFSET for MS, then resume\n"
           "  drop-reply=OFFSET|end    firmware fetch: lose the first reply to the piece at\n"
           "                           OFFSET (end: the end's reply, the piece without data)\n"
           "  boot-old                 after a whole fetch, restart with the old version\n"
           "  no-return                after a whole fetch, never answer again\n";
}
