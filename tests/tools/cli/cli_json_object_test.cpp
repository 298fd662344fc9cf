#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/cli/json_object.h"

namespace {

TEST(JsonObject, KeysComeInTheOrderAddedWithTypedValues) {
    const CJsonObject nested = CJsonObject().Integer("try", 2).Boolean("ok", false);
    const std::vector<CJsonObject> attempts = {CJsonObject().Integer("try", 1), nested};
    EXPECT_EQ(CJsonObject()
                  .Text("zeta", QStringLiteral("z"))
                  .Integer("alpha", -7)
                  .Decimal("mid", 1.249)
                  .Boolean("b", true)
                  .Null("none")
                  .Object("last", nested)
                  .Array("attempts", attempts)
                  .Array("empty", {})
                  .ToLine()
                  .toStdString(),
              "{\"zeta\": \"z\", \"alpha\": -7, \"mid\": 1.249, \"b\": true, \"none\": null, "
              "\"last\": {\"try\": 2, \"ok\": false}, \"attempts\": [{\"try\": 1}, {\"try\": 2, "
              "\"ok\": false}], \"empty\": []}\n");
    EXPECT_EQ(CJsonObject().ToString(), QStringLiteral("{}"));
}

TEST(JsonObject, DecimalsReadBackAsTheSameNumberAndNonFiniteOnesAreNull) {
    const std::pair<double, const char*> cases[] = {
        {2.0, "2"},
        {0.1, "0.1"},
        {1249.0 / 1000.0, "1.249"},
        {-0.5, "-0.5"},
        {1e21, "1e+21"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(CJsonObject().Decimal("v", value).ToString().toStdString(),
                  std::string("{\"v\": ") + text + "}")
            << text;
    }
}

// Whatever a module reports, the line stays one line of valid JSON that reads back exactly, and
// nothing on it acts on a terminal.
TEST(JsonObject, TextsAreKeptExactAndOnlyWhatCannotStandRawIsEscaped) {
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("模块 Dev_1"), "\"模块 Dev_1\""},
        {QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {QStringLiteral("l1\nl2\r\t"), "\"l1\\nl2\\u000d\\u0009\""},
        {QStringLiteral("\x1b[2J") + QChar(0x7F) + QChar(0x9B), "\"\\u001b[2J\\u007f\\u009b\""},
        {QString(QChar(0)), "\"\\u0000\""},
        {QString(QChar(0x2028)) + QChar(0x2029), "\"\\u2028\\u2029\""},
        {QString(), "\"\""},
        {QString::fromUcs4(U"\U0001F600", 1), "\"\xF0\x9F\x98\x80\""},  // a surrogate pair
    };
    for (const auto& [text, written] : cases) {
        const QString line = CJsonObject().Text("t", text).ToLine();
        EXPECT_EQ(line.toStdString(), std::string("{\"t\": ") + written + "}\n") << written;
        QJsonParseError error;
        const QJsonObject back = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << written;
        EXPECT_EQ(back[QStringLiteral("t")].toString(), text) << written;
    }
    // UTF-8 cannot hold a lone surrogate.
    EXPECT_EQ(CJsonObject().Text("t", QString(QChar(0xD800)) + u'x').ToUtf8(),
              "{\"t\": \"\xEF\xBF\xBDx\"}");
    EXPECT_EQ(CJsonObject().Text("t", std::string_view("\xE6\xA8\xA1\"")).ToString(),
              QStringLiteral("{\"t\": \"模\\\"\"}"));
}

}  // namespace
