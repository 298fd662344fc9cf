#include "tools/devsim/json_line.h"

#include <cstdio>

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

JsonLine::JsonLine(std::string_view event) : m_text(1, '{') {
    Text("event", event);
}

void JsonLine::Key(std::string_view key) {
    if (m_text.size() > 1) {
        m_text += ',';
    }
    AppendEscaped(m_text, key);
    m_text += ':';
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view value) {
    Key(key);
    AppendEscaped(m_text, value);
    return *this;
}

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
    Key(key);
    m_text += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    m_text += value ? "true" : "false";
    return *this;
}

std::string JsonLine::Finish() const {
    return m_text + "}\n";
}
