#pragma once

#include <cstdint>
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
    kCellTooLong,      // a cell longer than the reader's limit
    kTooManyCells,     // a record of more cells than the reader's limit
};

struct CsvFault {
    int line = 0;
    int column = 0;
    CsvFaultKind kind = CsvFaultKind::kNotUtf8;
};

// In English, for example "a quoted cell is not closed".
std::string CsvFaultText(CsvFaultKind kind);

// What a reader of outside files holds at most; it stops at the first byte beyond, so a hostile
// file never becomes more than one record of these.
struct CsvLimits {
    size_t cellBytes = SIZE_MAX;
    size_t cellsPerRecord = SIZE_MAX;
};

// One record at a time, so that memory follows the longest record, not the document.
class CCsvReader {
public:
    explicit CCsvReader(std::string_view bytes, CsvLimits limits = {});

    // The limits for the records after this call (a header may set those of the rows).
    void SetLimits(CsvLimits limits) { m_limits = limits; }
    // The next record that is not blank; false at the end of the document or at its first fault.
    bool Next(CsvRecord& record);
    const std::optional<CsvFault>& Fault() const { return m_fault; }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return m_text[m_at]; }
    bool Fail(int line, int column, CsvFaultKind kind);
    void SkipLineEnd();
    bool ReadRecord(CsvRecord& record);
    bool ReadField(CsvField& field, int line);
    bool ReadQuoted(CsvField& field, int line);
    bool Append(CsvField& field, int line);

    std::string_view m_text;
    CsvLimits m_limits;
    char m_separator;
    size_t m_at = 0;
    int m_line = 1;
    std::optional<CsvFault> m_fault;
};
