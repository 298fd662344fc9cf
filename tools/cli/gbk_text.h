#pragma once

#include <QString>
#include <string_view>

// Device texts are code page 936 bytes; they become Unicode only to be shown. Bytes that are
// not GBK show as U+FFFD.
QString FromGbk(std::string_view bytes);
