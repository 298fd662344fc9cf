#include "tools/devsim/gbk_text.h"

#include <iconv.h>

#include <cerrno>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class Converter {
public:
    Converter() : m_handle(iconv_open("UTF-8", "GBK")) {}
    ~Converter() {
        if (m_handle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Convert(std::string_view gbk) {
        std::string out;
        if (m_handle == reinterpret_cast<iconv_t>(-1)) {
            return out;
        }
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(gbk.data());
        size_t inLeft = gbk.size();
        while (inLeft > 0) {
            char buffer[256];
            char* outAt = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(m_handle, &in, &inLeft, &outAt, &outLeft);
            out.append(buffer, static_cast<size_t>(outAt - buffer));
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                out += kReplacement;  // invalid or cut-off sequence: skip one byte
                ++in;
                --inLeft;
            }
        }
        return out;
    }

private:
    iconv_t m_handle;
};

}  // namespace

std::string Utf8FromGbk(std::string_view gbk) {
    static Converter converter;
    return converter.Convert(gbk);
}
