#include "tests/firmware/codec/gbk_text.h"

#include <iconv.h>

#include <vector>

namespace {

std::string Convert(std::string_view text, const char* from, const char* to) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return "<invalid>";
    }
    std::vector<char> input(text.begin(), text.end());
    std::vector<char> output(text.size() * 4 + 4);
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || inLeft != 0) {
        return "<invalid>";
    }
    return std::string(output.data(), out);
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    return Convert(gbk, "GBK", "UTF-8");
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert(utf8, "UTF-8", "GBK");
}
