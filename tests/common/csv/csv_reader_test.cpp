#include "common/csv/csv_reader.h"

#include <gtest/gtest.h>

#include "tools/testkit/csv_document.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Texts(const CsvDocument& document) {
    Rows rows;
    for (const CsvRecord& record : document.records) {
        rows.emplace_back();
        for (const CsvField& field : record.fields) {
            rows.back().push_back(field.text);
        }
    }
    return rows;
}

struct ShapeCase {
    const char* name;
    std::string bytes;
};

TEST(CsvReader, ReadsEveryShapeASpreadsheetSaves) {
    const Rows expected = {{"mac", "name"}, {"02:00", "a;b,c"}, {"03:00", ""}};
    const ShapeCase cases[] = {
        {"comma, LF", "mac,name\n02:00,\"a;b,c\"\n03:00,\n"},
        {"comma, CRLF, no end", "mac,name\r\n02:00,\"a;b,c\"\r\n03:00,"},
        {"semicolon, CRLF", "mac;name\r\n02:00;\"a;b,c\"\r\n03:00;\r\n"},
        {"byte-order mark, CR", "\xEF\xBB\xBFmac;name\r02:00;\"a;b,c\"\r03:00;\r"},
        {"blank lines", "\nmac,name\n\n02:00,\"a;b,c\"\r\n\r\n03:00,\n\n"},
    };
    for (const ShapeCase& c : cases) {
        const CsvDocument document = ReadCsv(c.bytes);
        EXPECT_FALSE(document.fault) << c.name;
        EXPECT_EQ(Texts(document), expected) << c.name;
    }
}

TEST(CsvReader, CountsLinesInsideQuotedCellsAndNumbersColumns) {
    const CsvDocument document = ReadCsv("a,b\n\"x\ny\"\"z\"\"\",2\r\n,3\n");
    ASSERT_FALSE(document.fault);
    ASSERT_EQ(document.records.size(), 3u);
    EXPECT_EQ(document.records[1].fields[0].text, "x\ny\"z\"");
    EXPECT_EQ(document.records[1].line, 2);
    EXPECT_EQ(document.records[2].line, 4);
    EXPECT_EQ(document.records[2].fields[1].column, 2);
}

struct FaultCase {
    const char* name;
    std::string bytes;
    int line;
    int column;
    const char* message;
};

TEST(CsvReader, ReportsTheFirstFaultWithItsLineAndColumn) {
    const FaultCase cases[] = {
        {"open quote", "a,b\n1,\"2\n3\n", 2, 2, "a quoted cell is not closed"},
        {"text after the quote", "a,b\n1,2\n\"3\"x,4\n", 3, 1,
         "text after the closing quote of a cell"},
        {"quote inside", "a,b,c\n1,2,x\"y\n", 2, 3,
         "a quote inside a cell that does not start with one"},
        {"not UTF-8", "a,b\n1,\xC0\xAF\n", 2, 2, "the cell is not UTF-8 text"},
        {"cut sequence", "a,b\n1,\xE6\x8E", 2, 2, "the cell is not UTF-8 text"},
        {"surrogate", "a\n\xED\xA0\x80\n", 2, 1, "the cell is not UTF-8 text"},
        {"after a quoted line break", "a\n\"x\ny\"z\n", 3, 1,
         "text after the closing quote of a cell"},
    };
    for (const FaultCase& c : cases) {
        const CsvDocument document = ReadCsv(c.bytes);
        ASSERT_TRUE(document.fault) << c.name;
        EXPECT_EQ(document.fault->line, c.line) << c.name;
        EXPECT_EQ(document.fault->column, c.column) << c.name;
        EXPECT_EQ(CsvFaultText(document.fault->kind), c.message) << c.name;
    }
}

// A reader stops at the first byte beyond a limit, keeping the records before it; a limit that is
// met exactly holds.
TEST(CsvReader, StopsAtTheFirstByteBeyondALimit) {
    const CsvLimits limits{4, 3};
    struct LimitCase {
        const char* name;
        std::string bytes;
        size_t records;
        std::optional<CsvFault> fault;
    };
    const LimitCase cases[] = {
        {"at the limits", "abcd,\"ab\"\"c\",x\n,,\n", 2, std::nullopt},
        {"a long cell", "a\nabcde,x\n", 1, CsvFault{2, 1, CsvFaultKind::kCellTooLong}},
        {"a long quoted cell", "a\nx,\"ab\ncde\"\n", 1, CsvFault{2, 2, CsvFaultKind::kCellTooLong}},
        {"a cell too many", "a\n1,2,3\n,,,\n", 2, CsvFault{3, 4, CsvFaultKind::kTooManyCells}},
        {"commas without end", "a\n" + std::string(1 << 20, ','), 1,
         CsvFault{2, 4, CsvFaultKind::kTooManyCells}},
    };
    for (const LimitCase& c : cases) {
        const CsvDocument document = ReadCsv(c.bytes, limits);
        EXPECT_EQ(document.records.size(), c.records) << c.name;
        ASSERT_EQ(document.fault.has_value(), c.fault.has_value()) << c.name;
        if (c.fault) {
            EXPECT_EQ(document.fault->line, c.fault->line) << c.name;
            EXPECT_EQ(document.fault->column, c.fault->column) << c.name;
            EXPECT_EQ(document.fault->kind, c.fault->kind) << c.name;
        }
    }
}

TEST(CsvReader, TakesNewLimitsForTheRecordsAfterTheHeader) {
    CCsvReader reader("a,b,c,d\n1,2,3,4\n", {SIZE_MAX, 4});
    CsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    reader.SetLimits({SIZE_MAX, 3});
    EXPECT_FALSE(reader.Next(record));
    ASSERT_TRUE(reader.Fault());
    EXPECT_EQ(reader.Fault()->column, 4);
}

}  // namespace
