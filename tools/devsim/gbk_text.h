#pragma once

#include <string>
#include <string_view>

// Code page 936 bytes as UTF-8, for the event log; a byte that starts no valid character becomes
// U+FFFD and the conversion goes on after it.
std::string Utf8FromGbk(std::string_view gbk);
