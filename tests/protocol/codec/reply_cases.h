#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/codec/reply_encoder.h"

// One reply body and the record it must decode to, or nothing.
struct ReplyCase {
    std::string name;  // an identifier: names test cases and seed files
    ReplyBuilder reply;
    std::optional<DeviceInfo_tag> expected;
};

// Failure messages name the case instead of dumping its bytes.
inline void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// The walk over a reply's elements, case by case.
std::vector<ReplyCase> ReplyCases();

// The reply's required elements from the sample device: MAC, addressing, name.
ReplyBuilder& AddRequired(ReplyBuilder& reply);

// The record that AddRequired's elements alone decode to.
DeviceInfo_tag RequiredOnly();
