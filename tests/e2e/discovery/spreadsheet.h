#pragma once

#include <string>
#include <vector>

// What an operator's spreadsheet does to an exported device list: cells read, edited, lines
// removed, and the table saved again in the locale's way. For lists without quoted cells, as the
// simulator's modules give them.
class Spreadsheet {
public:
    // A list as "导出列表…" or scan --csv wrote it: a byte-order mark, CRLF or LF, commas.
    explicit Spreadsheet(const std::string& csv);

    // The column with this header; -1 when there is none.
    int Column(const std::string& header) const;
    // The first line (after the header) whose cell in `header` is `value`; -1 when none.
    int Row(const std::string& header, const std::string& value) const;
    // The first line whose MAC (in the column `macHeader`) and interface match.
    int Row(const std::string& macHeader, const std::string& mac,
            const std::string& interfaceHeader, const std::string& interface) const;
    std::string& Cell(int row, const std::string& header);
    void RemoveRow(int row);
    void RemoveColumn(const std::string& header);
    size_t Rows() const { return m_rows.size() - 1; }

    // Saved as a spreadsheet in a ';' locale does: semicolons and CRLF, with or without a
    // byte-order mark.
    std::string Saved(char separator, const std::string& lineEnd, bool byteOrderMark) const;

private:
    std::vector<std::vector<std::string>> m_rows;  // the header first
};
