#include "tools/cli/json_object.h"

#include <charconv>
#include <cmath>

namespace {

constexpr size_t kTypicalSize = 256;  // a listed module's row is about 230 bytes

bool NeedsEscape(char16_t code) {
    return code == u'"' || code == u'\\' || code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
           code == 0x2028 || code == 0x2029;
}

void AppendEscape(std::string& out, char16_t code) {
    if (code == u'"' || code == u'\\') {
        out += '\\';
        out += static_cast<char>(code);
    } else if (code == u'\n') {
        out += "\\n";
    } else {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += kHex[(code >> shift) & 0xF];
        }
    }
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A surrogate without its partner cannot be written as UTF-8: it becomes U+FFFD.
void AppendString(std::string& out, QStringView text) {
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        if (NeedsEscape(code)) {
            AppendEscape(out, code);
        } else if (!QChar::isSurrogate(code)) {
            AppendUtf8(out, code);
        } else if (QChar::isHighSurrogate(code) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(code, text[++i].unicode()));
        } else {
            AppendUtf8(out, 0xFFFD);
        }
    }
    out += '"';
}

template <typename Number>
void AppendNumber(std::string& out, Number value) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

}  // namespace

std::string& CJsonObject::Key(const char* key) {
    if (m_members.empty()) {
        m_members.reserve(kTypicalSize);
    } else {
        m_members += ", ";
    }
    m_members += '"';
    m_members += key;  // a literal of the caller's: nothing to escape
    m_members += "\": ";
    return m_members;
}

CJsonObject& CJsonObject::Text(const char* key, QStringView value) {
    AppendString(Key(key), value);
    return *this;
}

CJsonObject& CJsonObject::Text(const char* key, std::string_view utf8) {
    return Text(key, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

CJsonObject& CJsonObject::Texts(const char* key, std::span<const std::string> utf8) {
    std::string& out = Key(key);
    out += '[';
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        AppendString(out, QString::fromStdString(utf8[i]));
    }
    out += ']';
    return *this;
}

CJsonObject& CJsonObject::Integer(const char* key, int64_t value) {
    AppendNumber(Key(key), value);
    return *this;
}

CJsonObject& CJsonObject::Decimal(const char* key, double value) {
    if (std::isfinite(value)) {
        AppendNumber(Key(key), value);
    } else {
        Key(key) += "null";
    }
    return *this;
}

CJsonObject& CJsonObject::Boolean(const char* key, bool value) {
    Key(key) += value ? "true" : "false";
    return *this;
}

CJsonObject& CJsonObject::Null(const char* key) {
    Key(key) += "null";
    return *this;
}

CJsonObject& CJsonObject::Object(const char* key, const CJsonObject& value) {
    Key(key) += value.ToUtf8();
    return *this;
}

CJsonObject& CJsonObject::Array(const char* key, std::span<const CJsonObject> values) {
    std::string& out = Key(key);
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += values[i].ToUtf8();
    }
    out += ']';
    return *this;
}

std::string CJsonObject::ToUtf8() const {
    std::string text;
    text.reserve(m_members.size() + 2);
    text += '{';
    text += m_members;
    text += '}';
    return text;
}

QString CJsonObject::ToString() const {
    return QString::fromStdString(ToUtf8());
}

QString CJsonObject::ToLine() const {
    return QString::fromStdString(ToUtf8() + '\n');
}
