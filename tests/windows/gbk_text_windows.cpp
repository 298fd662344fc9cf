/*
 * Converts text between GBK and UTF-8 for the tests by going through UTF-16, since the Windows
 * functions convert only to and from wide text. Convert chains Wide and Narrow, and input that is
 * malformed or cannot be represented comes back as the text <invalid>.
 */
#include <windows.h>

#include <vector>

#include "tests/firmware/codec/gbk_text.h"

// The same conversions through the system's code page 936 tables instead of iconv.

namespace {

constexpr UINT kGbk = 936;

std::wstring Wide(std::string_view text, UINT codePage) {
    // An empty input is answered here because the system call reports a length of zero as an
    // error, which would look like invalid text.
    if (text.empty()) {
        return {};
    }
    // The first call only measures; the second fills a string of exactly that size.
    const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) {
        return L"\xFFFF";  // stands for an invalid sequence
    }
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) {
        return {};
    }
    BOOL lossy = FALSE;
    const bool utf8 = codePage == CP_UTF8;
    // The lossy flag is set when a character has no GBK code and would be replaced. For UTF-8 the
    // system requires a null pointer there, or the call fails.
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, utf8 ? nullptr : &lossy);
    if (size <= 0 || lossy) {
        return "<invalid>";
    }
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::string Convert(std::string_view text, UINT from, UINT to) {
    const std::wstring wide = Wide(text, from);
    if (wide == L"\xFFFF") {
        return "<invalid>";
    }
    return Narrow(wide, to);
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    return Convert(gbk, kGbk, CP_UTF8);
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert(utf8, CP_UTF8, kGbk);
}
