#include <gtest/gtest.h>

#include <string_view>

#include "platform/text/code_page.h"

namespace {

struct DecodeCase {
    const char* what;
    std::string_view bytes;
    const char16_t* shown;
};

const DecodeCase kDecodeCases[] = {
    {"plain ASCII", "MOD-1", u"MOD-1"},
    {"ASCII controls and DEL kept as they are", "\x01\x1b[2J\x7f", u"\x01\x1b[2J\x7f"},
    {"ASCII, then a two-byte character", "Dev \xCD\xF8", u"Dev 网"},
    {"two-byte characters", "\xCD\xF8\xC2\xE7", u"网络"},
    {"the text ends at the first zero byte", std::string_view("AB\0CD", 5), u"AB"},
    {"a dangling lead byte at the end", "AB\xB0", u"AB\uFFFD"},
    {"a dangling lead byte before the zero byte", std::string_view("AB\xB0\0\xA1", 5), u"AB\uFFFD"},
    {"a lead byte with a trail byte that cannot follow it", "\xB0\x30", u"\uFFFD0"},
    {"a lone lead byte", "\xB0", u"\uFFFD"},
    {"nothing", "", u""},
};

TEST(CodePage936, DecodesEachCase) {
    for (const DecodeCase& c : kDecodeCases) {
        EXPECT_EQ(FromCodePage936(std::span<const char>(c.bytes)), QString::fromUtf16(c.shown))
            << c.what;
    }
}

TEST(CodePage936, ByteAndCharSpansDecodeAlike) {
    const uint8_t bytes[] = {0xCD, 0xF8, 0xB0};
    EXPECT_EQ(FromCodePage936(std::span<const uint8_t>(bytes)), QString::fromUtf16(u"网\uFFFD"));
}

TEST(CodePage936, EncodesAndMarksWhatItCannotHold) {
    EXPECT_EQ(ToCodePage936(QString::fromUtf16(u"网络")), QByteArray("\xCD\xF8\xC2\xE7"));
    EXPECT_EQ(ToCodePage936(QString::fromUtf16(u"A\u0E01B")), QByteArray("A?B"));
}

}  // namespace
