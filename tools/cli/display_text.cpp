#include "tools/cli/display_text.h"

#include <QChar>
#include <QList>
#include <array>
#include <utility>

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The East Asian wide and full-width blocks (Hangul Jamo, CJK radicals to Yi, Hangul syllables,
// compatibility ideographs, vertical and small forms, full-width forms, the emoji blocks, and the
// supplementary ideographic planes).
constexpr std::array<std::pair<char32_t, char32_t>, 14> kWideRanges = {{
    {0x1100, 0x115F},
    {0x2329, 0x232A},
    {0x2E80, 0x303E},
    {0x3041, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
}};

bool IsWide(char32_t c) {
    for (const auto& [first, last] : kWideRanges) {
        if (c >= first && c <= last) {
            return true;
        }
    }
    return false;
}

bool IsZeroWidth(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            return c >= 0x1160 && c <= 0x11FF;  // Hangul medial vowels and final consonants
    }
}

}  // namespace

QString VisibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (IsControl(c.unicode())) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

int DisplayWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        width += IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1;
    }
    return width;
}
