#include "common/csv/csv_cell.h"

#include <gtest/gtest.h>

#include "common/csv/csv_reader.h"

namespace {

struct CellCase {
    const char* text;
    const char* written;
};

TEST(CsvCell, GuardsFormulasAndQuotesWhatWouldSplitACell) {
    const CellCase cases[] = {
        {"Dev_3", "Dev_3"},
        {"", ""},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@x", "'@x"},
        {"a=b", "a=b"},
        {"a,b", "\"a,b\""},
        {"a;b", "\"a;b\""},  // a spreadsheet in a ';' locale would split it
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"=a,\"b\"", "\"'=a,\"\"b\"\"\""},
        {"模块", "模块"},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(CsvCell(c.text), c.written) << c.text;
    }
}

TEST(CsvCell, EveryWrittenLineReadsBackToItsTexts) {
    const std::vector<std::string> texts = {"=cmd", "a,\"b\";c", "", "'plain", "two\nlines", "-"};
    const std::string line = CsvLine(texts);
    ASSERT_TRUE(line.ends_with("\r\n"));
    CCsvReader reader(line);
    CsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    ASSERT_EQ(record.fields.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(UnguardedCell(record.fields[i].text), texts[i]) << i;
    }
    EXPECT_FALSE(reader.Next(record));
    EXPECT_FALSE(reader.Fault());
}

TEST(CsvCell, OnlyTheApostropheBeforeAFormulaSignIsAGuard) {
    EXPECT_EQ(UnguardedCell("'=1"), "=1");
    EXPECT_EQ(UnguardedCell("'abc"), "'abc");
    EXPECT_EQ(UnguardedCell("'"), "'");
    EXPECT_EQ(UnguardedCell("x'=1"), "x'=1");
}

}  // namespace
