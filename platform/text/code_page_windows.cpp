#include <windows.h>

#include <algorithm>

#include "platform/text/code_page.h"

// Qt on Windows has no GBK codec of its own (that comes from ICU on Linux); the system's code
// page 936 tables convert here.

namespace {

constexpr UINT kCodePage936 = 936;

// One character of `length` bytes, or U+FFFD when the bytes are not one.
QChar DecodeOne(const char* bytes, int length) {
    wchar_t wide[2] = {};
    const int count =
        MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
    return count == 1 ? QChar(static_cast<char16_t>(wide[0])) : QChar(QChar::ReplacementCharacter);
}

}  // namespace

QString FromCodePage936(std::span<const char> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    const size_t size = static_cast<size_t>(end - bytes.begin());
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    for (size_t i = 0; i < size;) {
        const auto byte = static_cast<BYTE>(bytes[i]);
        if (byte < 0x80) {
            text.append(QLatin1Char(static_cast<char>(byte)));
            ++i;
        } else if (IsDBCSLeadByteEx(kCodePage936, byte) && i + 1 < size) {
            const QChar decoded = DecodeOne(&bytes[i], 2);
            text.append(decoded);
            // A pair that is no character gives up only its lead byte.
            i += decoded == QChar(QChar::ReplacementCharacter) ? 1 : 2;
        } else {
            text.append(DecodeOne(&bytes[i], 1));  // a lone byte, or a lead byte cut off at the end
            ++i;
        }
    }
    return text;
}

QString FromCodePage936(std::span<const uint8_t> bytes) {
    return FromCodePage936(
        std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

QByteArray ToCodePage936(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(kCodePage936, 0, wide, length, nullptr, 0, "?", nullptr);
    QByteArray out(size, '\0');
    WideCharToMultiByte(kCodePage936, 0, wide, length, out.data(), size, "?", nullptr);
    return out;
}
