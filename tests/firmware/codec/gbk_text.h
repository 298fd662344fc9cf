#pragma once

#include <string>
#include <string_view>

// Conversions through iconv(3), so that the tests check code page 936 bytes against readable
// UTF-8 literals with a converter that is not the code under test. An invalid sequence gives
// "<invalid>".
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
