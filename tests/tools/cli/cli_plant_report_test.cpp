#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>

#include "tools/cli/plant_report.h"

namespace {

// A module renamed to a text that would act on a terminal, one not found, one left alone.
std::vector<PlantLine> Lines() {
    return {
        {QStringLiteral("02:00:01:00:00:01"),
         QStringLiteral("lan1"),
         QStringLiteral("change"),
         {{PlantField::kName, "Old", "=\x1b[2J\"q\""}, {PlantField::kIp, "10.0.0.5", "10.0.0.7"}},
         true,
         {}},
        {QStringLiteral("02:00:01:00:00:09"),
         {},
         QStringLiteral("missing"),
         {},
         false,
         QStringLiteral("line 4: not found")},
        {QStringLiteral("02:00:01:00:00:02"),
         QStringLiteral("lan2"),
         QStringLiteral("unlisted"),
         {},
         false,
         {}},
    };
}

std::string Written(bool json) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    {
        CCheckedOutput out(file);
        CPlantReport report(json, out);
        for (PlantLine& line : Lines()) {
            report.Add(std::move(line));
        }
        report.End();
        EXPECT_EQ(report.Summary(), QStringLiteral("1 change, 1 missing, 1 unlisted"));
        QString reason;
        EXPECT_TRUE(out.Finish(reason));
    }
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(CliPlantReport, JsonLinesKeepTheDocumentedKeyOrderAndTheTextsExactly) {
    EXPECT_EQ(Written(true),
              "{\"mac\": \"02:00:01:00:00:01\", \"interface\": \"lan1\", \"action\": \"change\", "
              "\"changes\": {\"name\": {\"old\": \"Old\", \"new\": \"=\\u001b[2J\\\"q\\\"\"}, "
              "\"ip\": {\"old\": \"10.0.0.5\", \"new\": \"10.0.0.7\"}}, \"changed\": true, "
              "\"msg\": \"\"}\n"
              "{\"mac\": \"02:00:01:00:00:09\", \"interface\": \"\", \"action\": \"missing\", "
              "\"changes\": {}, \"changed\": false, \"msg\": \"line 4: not found\"}\n"
              "{\"mac\": \"02:00:01:00:00:02\", \"interface\": \"lan2\", \"action\": \"unlisted\", "
              "\"changes\": {}, \"changed\": false, \"msg\": \"\"}\n");
}

TEST(CliPlantReport, TheTableAlignsColumnsAndShowsControlsAsEscapes) {
    EXPECT_EQ(Written(false),
              "mac                interface  action    changes\n"
              "02:00:01:00:00:01  lan1       change    name Old -> =\\x1b[2J\"q\", ip 10.0.0.5 -> "
              "10.0.0.7\n"
              "02:00:01:00:00:09             missing   (line 4: not found)\n"
              "02:00:01:00:00:02  lan2       unlisted\n");
}

}  // namespace
