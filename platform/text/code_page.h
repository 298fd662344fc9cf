#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

// Device texts and image descriptions are code page 936 bytes; they become Unicode only to be
// shown. The text ends at the first zero byte, if any; bytes that are not code page 936, and a
// lead byte without its trail byte at the end, show as U+FFFD.
QString FromCodePage936(std::span<const uint8_t> bytes);
QString FromCodePage936(std::span<const char> bytes);

// Unicode text as code page 936 bytes; characters it cannot hold become '?'.
QByteArray ToCodePage936(const QString& text);
