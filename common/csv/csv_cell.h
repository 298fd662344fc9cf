#pragma once

#include <string>
#include <string_view>
#include <vector>

// How every CSV file of vemo writes a cell, and how the reader undoes it. Texts are UTF-8.

constexpr std::string_view kCsvLineEnd = "\r\n";
// A spreadsheet opens a UTF-8 file with this mark as UTF-8; without it, in its own code page.
// Whether a document starts with it is its writer's choice (a file does, standard output not).
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A text that a spreadsheet would take for a formula (starting with =, +, -, @) gets a leading
// apostrophe, so that no module's text is run; a cell holding a separator (comma or semicolon), a
// quote or a line break is quoted, its quotes doubled.
std::string CsvCell(std::string_view text);

// The cells written with CsvCell, comma-separated, ending in kCsvLineEnd.
std::string CsvLine(const std::vector<std::string>& texts);

// A cell's text as read back: the apostrophe that guards a formula removed.
std::string_view UnguardedCell(std::string_view cell);
