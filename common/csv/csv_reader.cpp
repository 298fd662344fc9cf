#include "common/csv/csv_reader.h"

#include <algorithm>

#include "common/csv/csv_cell.h"

namespace {

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The separator of the document: the one of ',' and ';' that its first line that is not blank
// uses more, outside quotes; a comma when it uses neither.
char SeparatorOf(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of("\r\n"), text.size()));
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && IsLineEnd(c)) {
            break;
        } else if (!quoted) {
            commas += c == ',';
            semicolons += c == ';';
        }
    }
    return semicolons > commas ? ';' : ',';
}

// Length of a well-formed UTF-8 sequence starting at text[at], 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

bool IsUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    }
    return bytes;
}

}  // namespace

CCsvReader::CCsvReader(std::string_view bytes, CsvLimits limits)
    : m_text(WithoutByteOrderMark(bytes)), m_limits(limits), m_separator(SeparatorOf(m_text)) {}

bool CCsvReader::Next(CsvRecord& record) {
    while (!AtEnd() && !m_fault) {
        if (ReadRecord(record)) {
            return true;
        }
    }
    return false;
}

bool CCsvReader::Fail(int line, int column, CsvFaultKind kind) {
    m_fault = CsvFault{line, column, kind};
    return false;
}

// Past one line end (CRLF, LF or CR); counts the line.
void CCsvReader::SkipLineEnd() {
    if (Peek() == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n') {
        ++m_at;
    }
    ++m_at;
    ++m_line;
}

// One line's record; false for a blank line or a fault.
bool CCsvReader::ReadRecord(CsvRecord& record) {
    record.line = m_line;
    record.fields.clear();
    for (int column = 1;; ++column) {
        if (static_cast<size_t>(column) > m_limits.cellsPerRecord) {
            return Fail(m_line, column, CsvFaultKind::kTooManyCells);
        }
        CsvField field;
        field.column = column;
        const int line = m_line;
        if (!ReadField(field, line)) {
            return false;
        }
        if (!IsUtf8(field.text)) {
            return Fail(line, column, CsvFaultKind::kNotUtf8);
        }
        record.fields.push_back(std::move(field));
        if (AtEnd()) {
            break;
        }
        if (IsLineEnd(Peek())) {
            SkipLineEnd();
            break;
        }
        ++m_at;  // the separator
    }
    return record.fields.size() != 1 || !record.fields[0].text.empty();
}

bool CCsvReader::Append(CsvField& field, int line) {
    if (field.text.size() >= m_limits.cellBytes) {
        return Fail(line, field.column, CsvFaultKind::kCellTooLong);
    }
    field.text += Peek();
    ++m_at;
    return true;
}

// Up to the separator or line end after the field; false with the fault noted.
bool CCsvReader::ReadField(CsvField& field, int line) {
    if (!AtEnd() && Peek() == '"') {
        return ReadQuoted(field, line);
    }
    while (!AtEnd() && Peek() != m_separator && !IsLineEnd(Peek())) {
        if (Peek() == '"') {
            return Fail(line, field.column, CsvFaultKind::kQuoteInsideCell);
        }
        if (!Append(field, line)) {
            return false;
        }
    }
    return true;
}

bool CCsvReader::ReadQuoted(CsvField& field, int line) {
    ++m_at;  // the opening quote
    while (true) {
        if (AtEnd()) {
            return Fail(line, field.column, CsvFaultKind::kUnclosedQuote);
        }
        const char c = Peek();
        if (c == '"') {
            ++m_at;
            if (AtEnd() || Peek() != '"') {
                break;
            }
        } else if (c == '\n' ||
                   (c == '\r' && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != '\n'))) {
            ++m_line;  // a line break inside the cell
        }
        if (!Append(field, line)) {
            return false;
        }
    }
    if (!AtEnd() && Peek() != m_separator && !IsLineEnd(Peek())) {
        return Fail(m_line, field.column, CsvFaultKind::kTextAfterQuote);
    }
    return true;
}

std::string CsvFaultText(CsvFaultKind kind) {
    switch (kind) {
        case CsvFaultKind::kUnclosedQuote:
            return "a quoted cell is not closed";
        case CsvFaultKind::kTextAfterQuote:
            return "text after the closing quote of a cell";
        case CsvFaultKind::kQuoteInsideCell:
            return "a quote inside a cell that does not start with one";
        case CsvFaultKind::kCellTooLong:
            return "a cell longer than the reader takes";
        case CsvFaultKind::kTooManyCells:
            return "more cells in the line than the reader takes";
        case CsvFaultKind::kNotUtf8:
            break;
    }
    return "the cell is not UTF-8 text";
}
