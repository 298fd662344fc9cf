#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One JSON object of vemo-cli's output, its keys in the order they are added: the order the help
// and the README give is the order on the line, which scripts that read the text rely on.
// Written as {"key": value, "key": value}; texts are kept exact, only what JSON cannot hold raw
// and the controls that would act on a terminal showing the line are escaped, so that a line
// never breaks whatever a module reports. Keys are the caller's literals. Built as UTF-8, the
// bytes standard output gets.
//
//   PrintOut(CJsonObject().Text("mac", mac).Integer("ifIndex", 7).ToLine());
class CJsonObject {
public:
    CJsonObject& Text(const char* key, QStringView value);
    CJsonObject& Text(const char* key, std::string_view utf8);
    CJsonObject& Texts(const char* key, std::span<const std::string> utf8);  // an array of texts
    CJsonObject& Integer(const char* key, int64_t value);
    // The shortest text that reads back as the same number; null for infinity and NaN.
    CJsonObject& Decimal(const char* key, double value);
    CJsonObject& Boolean(const char* key, bool value);
    CJsonObject& Null(const char* key);
    CJsonObject& Object(const char* key, const CJsonObject& value);
    CJsonObject& Array(const char* key, std::span<const CJsonObject> values);

    // The object, "{...}" with no line feed, as UTF-8 and as text.
    std::string ToUtf8() const;
    QString ToString() const;
    // The object and a line feed: one JSON line.
    QString ToLine() const;

private:
    std::string& Key(const char* key);

    std::string m_members;  // "key": value pairs so far, joined by ", "
};
