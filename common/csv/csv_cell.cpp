#include "common/csv/csv_cell.h"

namespace {

bool StartsLikeAFormula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
}

bool NeedsQuotes(std::string_view text) {
    return text.find_first_of(",;\"\r\n") != std::string_view::npos;
}

}  // namespace

std::string CsvCell(std::string_view text) {
    std::string cell;
    if (StartsLikeAFormula(text)) {
        cell += '\'';
    }
    cell += text;
    if (!NeedsQuotes(cell)) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string CsvLine(const std::vector<std::string>& texts) {
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += CsvCell(texts[i]);
    }
    line += kCsvLineEnd;
    return line;
}

std::string_view UnguardedCell(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '\'' && StartsLikeAFormula(cell.substr(1))) {
        return cell.substr(1);
    }
    return cell;
}
