#include "firmware/codec/image_info_text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace image_info {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Payload byte i, or 0 where the section is shorter than the field it stands for.
uint8_t ByteOrZero(std::span<const uint8_t> payload, size_t i) {
    return i < payload.size() ? payload[i] : 0;
}

int64_t ReadCreationSeconds(std::span<const uint8_t> payload) {
    uint64_t seconds = 0;
    for (size_t i = 0; i < 8; ++i) {
        seconds |= static_cast<uint64_t>(ByteOrZero(payload, i)) << (8 * i);
    }
    return static_cast<int64_t>(seconds);
}

// "%d-%d-%d %d:%d:%d" of the local time, or nothing when the conversion fails (the year would
// not fit the calendar's int).
bool FormatLocalTime(int64_t seconds, char (&out)[64]) {
    const auto time = static_cast<time_t>(seconds);
    std::tm local{};
    if (static_cast<int64_t>(time) != seconds || localtime_r(&time, &local) == nullptr) {
        return false;
    }
    // tm_year may be close to INT_MAX, so the year is widened before 1900 is added.
    std::snprintf(out, sizeof out, "%lld-%d-%d %d:%d:%d",
                  static_cast<long long>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return true;
}

}  // namespace

void AppendTextLine(std::string& info, std::string_view label, std::span<const uint8_t> text) {
    const auto end = std::find(text.begin(), text.end(), uint8_t{0});
    info += label;
    info.append(text.begin(), end);
    info += kLineEnd;
}

void AppendVersionLine(std::string& info, std::span<const uint8_t> payload) {
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d.%d.%d", static_cast<int8_t>(ByteOrZero(payload, 0)),
                  static_cast<int8_t>(ByteOrZero(payload, 1)),
                  static_cast<int8_t>(ByteOrZero(payload, 2)));
    info += kVersionLabel;
    info += numbers;
    info += kLineEnd;
}

void AppendCreationTimeLine(std::string& info, std::span<const uint8_t> payload) {
    const int64_t seconds = ReadCreationSeconds(payload);
    char text[64];
    if (!FormatLocalTime(seconds, text)) {
        std::snprintf(text, sizeof text, "%" PRId64, seconds);
    }
    info += kCreationTimeLabel;
    info += text;
    info += kLineEnd;
}

}  // namespace image_info
