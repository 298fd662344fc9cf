/*
 * Cuts a comma-separated list into rows of cells, lets a test find and change them by header text,
 * and joins them again with a chosen separator. Row 0 is the header, so the numbers the searches
 * return can go straight to the methods that edit or remove a row. A search answers -1 for no
 * match; test for that before removing anything.
 */
#include "tests/e2e/discovery/spreadsheet.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, separator)) {
        cells.push_back(cell);
    }
    // getline yields no cell after a final separator, so "a,b," would lose its empty third cell
    // and the row would be shorter than its header.
    if (!line.empty() && line.back() == separator) {
        cells.emplace_back();
    }
    return cells;
}

}  // namespace

Spreadsheet::Spreadsheet(const std::string& csv) {
    // The mark is three bytes long. Left in place, it would become part of the first header, and
    // Column would not find that name.
    std::string text = csv.starts_with(kByteOrderMark) ? csv.substr(3) : csv;
    std::erase(text, '\r');
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            m_rows.push_back(Split(line, ','));
        }
    }
    // Empty input still gets a header row without cells, which keeps front() valid in Column and
    // makes Rows() 0 instead of wrapping below zero.
    if (m_rows.empty()) {
        m_rows.emplace_back();
    }
}

int Spreadsheet::Column(const std::string& header) const {
    const auto& headers = m_rows.front();
    const auto found = std::find(headers.begin(), headers.end(), header);
    return found == headers.end() ? -1 : static_cast<int>(found - headers.begin());
}

int Spreadsheet::Row(const std::string& header, const std::string& value) const {
    const int column = Column(header);
    for (size_t r = 1; column >= 0 && r < m_rows.size(); ++r) {
        if (m_rows[r][static_cast<size_t>(column)] == value) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

int Spreadsheet::Row(const std::string& macHeader, const std::string& mac,
                     const std::string& interfaceHeader, const std::string& interface) const {
    const int macColumn = Column(macHeader);
    const int interfaceColumn = Column(interfaceHeader);
    for (size_t r = 1; macColumn >= 0 && interfaceColumn >= 0 && r < m_rows.size(); ++r) {
        if (m_rows[r][static_cast<size_t>(macColumn)] == mac &&
            m_rows[r][static_cast<size_t>(interfaceColumn)] == interface) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

std::string& Spreadsheet::Cell(int row, const std::string& header) {
    // A -1 becomes a huge size_t here, so at() throws std::out_of_range.
    return m_rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(Column(header)));
}

void Spreadsheet::RemoveRow(int row) {
    m_rows.erase(m_rows.begin() + row);
}

void Spreadsheet::RemoveColumn(const std::string& header) {
    // Looked up once before the loop, because the header row is the first to lose the cell.
    const int column = Column(header);
    for (auto& row : m_rows) {
        row.erase(row.begin() + column);
    }
}

std::string Spreadsheet::Saved(char separator, const std::string& lineEnd,
                               bool byteOrderMark) const {
    std::string text = byteOrderMark ? kByteOrderMark : "";
    for (const auto& row : m_rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            text += (c > 0 ? std::string(1, separator) : std::string()) + row[c];
        }
        text += lineEnd;
    }
    return text;
}
