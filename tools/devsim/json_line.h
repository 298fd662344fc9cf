#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One JSON object on one line, built key by key: {"event":"scan","from":"10.77.1.1:41234"}.
// Text values must be UTF-8; they are escaped as JSON needs.
class JsonLine {
public:
    explicit JsonLine(std::string_view event);
    JsonLine& Text(std::string_view key, std::string_view value);
    JsonLine& Number(std::string_view key, int64_t value);
    JsonLine& Bool(std::string_view key, bool value);
    std::string Finish() const;  // with the closing brace and a line feed

private:
    void Key(std::string_view key);

    std::string m_text;
};
