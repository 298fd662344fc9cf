#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads a CSV document as spreadsheets save it: UTF-8 with or without a byte-order mark, CRLF,
// LF or CR line ends, RFC 4180 quoting, and a comma or a semicolon between cells (the one the
// first line uses; many locales save with ';'). Blank lines are skipped. Reads nothing outside
// the bytes it is given.

struct CsvField {
    std::string text;  // unquoted, the guarding apostrophe left in (see UnguardedCell)
    int column = 0;    // 1 for the first cell of its record
};

struct CsvRecord {
    int line = 0;  // where the record starts, 1 for the first line of the document
    std::vector<CsvField> fields;
};

enum class CsvFaultKind {
    kUnclosedQuote,    // a quoted cell runs to the end of the document
    kTextAfterQuote,   // something other than a separator or line end follows a closing quote
    kQuoteInsideCell,  // a quote in a cell that does not start with one
    kNotUtf8,          // bytes that are not UTF-8 text
};

struct CsvFault {
    int line = 0;
    int column = 0;
    CsvFaultKind kind = CsvFaultKind::kNotUtf8;
};

// In English, for example "a quoted cell is not closed".
std::string CsvFaultText(CsvFaultKind kind);

struct CsvDocument {
    std::vector<CsvRecord> records;
    std::optional<CsvFault> fault;  // the first fault; records holds those before it
};

CsvDocument ReadCsv(std::string_view bytes);
