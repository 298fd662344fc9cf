#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/csv/csv_reader.h"

// A plant file: the device list as "导出列表…" or `vemo-cli scan --csv` wrote it, perhaps edited in
// a spreadsheet, one line per module with what that module should be. Columns are found by their
// header, the window's Chinese one or the command line's English one, in any order; other columns
// are left alone. Reads nothing outside the bytes it is given.

struct PlantRow {
    int line = 0;  // the file's line, for messages
    std::array<uint8_t, 6> mac{};
    std::string interface;  // empty: the MAC alone names the module
    uint8_t ipMode = 0;     // 0 DHCP, else a fixed address
    uint32_t ip = 0;        // network order; not planned for DHCP
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::optional<std::string> name;  // UTF-8; absent when the file has no name column
    std::string model{};  // UTF-8; empty when the file has no model column (no replacement then)
};

// What no plant has, refused before it is held, so that any file is read in memory about its own
// size (vemo-cli plan --help and the README name these).
constexpr size_t kPlantFileMaxBytes = 64u << 20;
constexpr size_t kPlantFileMaxRows = 100000;       // module lines below the header
constexpr size_t kPlantFileMaxColumns = 256;       // cells of the header line
constexpr size_t kPlantFileExtraCells = 16;        // cells of a line beyond the header's
constexpr size_t kPlantFileMaxCellBytes = 1024;    // far beyond any field a module has
constexpr size_t kPlantFileQuotedCharacters = 64;  // of a cell, in a message

enum class PlantFileFaultKind {
    kCsv,            // the file is not CSV as spreadsheets write it (csvFault says how)
    kEmpty,          // no header line
    kMissingColumn,  // a column the plan needs has no header (header names it)
    kTwoColumns,     // two headers name one column (header names it)
    kBadMac,
    kBadMode,
    kBadAddress,
    kAddressNeeded,  // a fixed address without an address or mask
    kTooLarge,       // a file of more than kPlantFileMaxBytes
    kTooManyRows,    // more than kPlantFileMaxRows module lines
    kTooManyCells,   // a header or line of more cells than it may have (limit says how many)
    kCellTooLong,    // a cell of more than kPlantFileMaxCellBytes
};

struct PlantFileFault {
    int line = 0;
    int column = 0;  // 1 for the first cell of the line
    PlantFileFaultKind kind = PlantFileFaultKind::kEmpty;
    CsvFaultKind csvFault = CsvFaultKind::kNotUtf8;  // for kCsv
    std::string header;                              // the column's key: "mac", "ip", ...
    std::string text;  // the cell as read, cut to kPlantFileQuotedCharacters and "..."
    size_t limit = 0;  // for kTooManyCells
};

struct PlantFile {
    std::vector<PlantRow> rows;
    std::optional<PlantFileFault> fault;  // the first fault; nothing may be planned from the file
};

// Line by line: memory follows the rows kept and the longest line, never the file's cells.
PlantFile ReadPlantFile(std::string_view bytes);

// What is wrong, without the line and column: English for the command line, Chinese for the
// window.
std::string PlantFileFaultText(const PlantFileFault& fault);
std::string PlantFileFaultTextChinese(const PlantFileFault& fault);
