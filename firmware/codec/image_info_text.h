#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The lines that describe a loaded image to the operator. Everything here is code page 936 bytes:
// texts from the file are copied as they stand, and the labels are stored already encoded.

namespace image_info {

// "软件版本:" (software version)
inline constexpr std::string_view kVersionLabel = "\xC8\xED\xBC\xFE\xB0\xE6\xB1\xBE:";
// "产品型号:" (product model)
inline constexpr std::string_view kProductModelLabel = "\xB2\xFA\xC6\xB7\xD0\xCD\xBA\xC5:";
// "创建时间:" (created)
inline constexpr std::string_view kCreationTimeLabel = "\xB4\xB4\xBD\xA8\xCA\xB1\xBC\xE4:";
// "适用型号:" (applicable model)
inline constexpr std::string_view kApplicableModelLabel = "\xCA\xCA\xD3\xC3\xD0\xCD\xBA\xC5:";
// "文件数据错误" (file data error) and a bare line feed, as the product has always ended a bad file
inline constexpr std::string_view kFileErrorLine =
    "\xCE\xC4\xBC\xFE\xCA\xFD\xBE\xDD\xB4\xED\xCE\xF3\n";

// label, the text up to its first zero byte, "\r\n"; an empty label for the description.
void AppendTextLine(std::string& info, std::string_view label, std::span<const uint8_t> text);

// Label, then the first three bytes as signed 8-bit numbers "%d.%d.%d"; a shorter payload shows
// its missing bytes as 0.
void AppendVersionLine(std::string& info, std::span<const uint8_t> payload);

// Label, then the first eight bytes (signed 64-bit seconds since 1970, missing high bytes taken as
// 0) as local time "%d-%d-%d %d:%d:%d"; a time the calendar cannot hold shows the raw seconds.
void AppendCreationTimeLine(std::string& info, std::span<const uint8_t> payload);

}  // namespace image_info
