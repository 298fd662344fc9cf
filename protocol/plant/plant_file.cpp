#include "protocol/plant/plant_file.h"

#include <algorithm>

#include "common/csv/csv_cell.h"
#include "protocol/codec/device_info_text.h"

namespace {

enum Column { kMac, kInterface, kName, kIp, kMask, kGateway, kMode, kModel, kColumnCount };

struct ColumnHeader {
    const char* key;      // the command line's header, read in any case
    const char* chinese;  // the window's header
    bool needed;
};

// In the order of Column.
constexpr ColumnHeader kHeaders[kColumnCount] = {
    {"mac", "模块MAC", true}, {"interface", "接口", false}, {"name", "模块名", false},
    {"ip", "IP地址", true},   {"mask", "子网掩码", true},   {"gateway", "默认网关", true},
    {"ipMode", "DHCP", true}, {"model", "型号", false},
};

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// At most kPlantFileQuotedCharacters characters (UTF-8) of a cell, so that a message stays short
// whatever the cell holds.
std::string Excerpt(std::string_view text) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const bool starts = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (starts && characters++ == kPlantFileQuotedCharacters) {
            return std::string(text.substr(0, at)) + "...";
        }
    }
    return std::string(text);
}

PlantFileFault Fault(int line, int column, PlantFileFaultKind kind, std::string header = {},
                     std::string_view text = {}) {
    PlantFileFault fault;
    fault.line = line;
    fault.column = column;
    fault.kind = kind;
    fault.header = std::move(header);
    fault.text = Excerpt(text);
    return fault;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

int ColumnOfHeader(std::string_view header) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (SameIgnoringAsciiCase(header, kHeaders[c].key) || header == kHeaders[c].chinese) {
            return c;
        }
    }
    return -1;
}

std::optional<uint8_t> ParseMode(std::string_view text) {
    if (SameIgnoringAsciiCase(text, "dhcp") || text == "自动获取") {
        return 0;
    }
    if (SameIgnoringAsciiCase(text, "static") || text == "静态设置") {
        return 1;
    }
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int value = std::stoi(std::string(text));
    return value <= 255 ? std::optional<uint8_t>(static_cast<uint8_t>(value)) : std::nullopt;
}

class CRowReader {
public:
    CRowReader(const CsvRecord& record, const std::array<int, kColumnCount>& positions)
        : m_record(record), m_positions(positions) {}

    // The row, or the first fault of its cells in the order of Column.
    std::optional<PlantRow> Read(std::optional<PlantFileFault>& fault) {
        PlantRow row;
        row.line = m_record.line;
        if (!ParseMac(Cell(kMac), row.mac)) {
            return Fail(fault, kMac, PlantFileFaultKind::kBadMac);
        }
        row.interface = std::string(Cell(kInterface));
        row.model = std::string(Cell(kModel));
        if (m_positions[kName] >= 0) {
            row.name = std::string(UnguardedCell(RawCell(kName)));
        }
        const std::optional<uint8_t> mode = ParseMode(Cell(kMode));
        if (!mode) {
            return Fail(fault, kMode, PlantFileFaultKind::kBadMode);
        }
        row.ipMode = *mode;
        const bool fixed = row.ipMode != 0;
        for (const auto& [column, out] :
             {std::pair{kIp, &row.ip}, {kMask, &row.mask}, {kGateway, &row.gateway}}) {
            const std::string_view text = Cell(column);
            if (text.empty() && fixed && column != kGateway) {
                return Fail(fault, column, PlantFileFaultKind::kAddressNeeded);
            }
            if (!text.empty() && !ParseIp(text, *out)) {
                return Fail(fault, column, PlantFileFaultKind::kBadAddress);
            }
        }
        return row;
    }

private:
    // Cells that a spreadsheet left out at the end of a line read as empty.
    std::string_view RawCell(Column column) const {
        const int position = m_positions[column];
        if (position < 0 || static_cast<size_t>(position) >= m_record.fields.size()) {
            return {};
        }
        return m_record.fields[static_cast<size_t>(position)].text;
    }
    std::string_view Cell(Column column) const { return Trimmed(UnguardedCell(RawCell(column))); }

    std::nullopt_t Fail(std::optional<PlantFileFault>& fault, Column column,
                        PlantFileFaultKind kind) const {
        fault = Fault(m_record.line, m_positions[column] + 1, kind, kHeaders[column].key,
                      RawCell(column));
        return std::nullopt;
    }

    const CsvRecord& m_record;
    const std::array<int, kColumnCount>& m_positions;
};

// Where each column is in the header record (-1 when absent), or the fault of the header.
std::optional<PlantFileFault> FindColumns(const CsvRecord& header,
                                          std::array<int, kColumnCount>& positions) {
    positions.fill(-1);
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const int column = ColumnOfHeader(Trimmed(UnguardedCell(header.fields[i].text)));
        if (column < 0) {
            continue;  // a column of the spreadsheet's own
        }
        if (positions[column] >= 0) {
            return Fault(header.line, static_cast<int>(i) + 1, PlantFileFaultKind::kTwoColumns,
                         kHeaders[column].key, header.fields[i].text);
        }
        positions[column] = static_cast<int>(i);
    }
    for (int c = 0; c < kColumnCount; ++c) {
        if (kHeaders[c].needed && positions[c] < 0) {
            return Fault(header.line, static_cast<int>(header.fields.size()) + 1,
                         PlantFileFaultKind::kMissingColumn, kHeaders[c].key);
        }
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

PlantFileFault FaultOfCsv(const CsvFault& csv, size_t cellLimit) {
    switch (csv.kind) {
        case CsvFaultKind::kCellTooLong:
            return Fault(csv.line, csv.column, PlantFileFaultKind::kCellTooLong);
        case CsvFaultKind::kTooManyCells: {
            PlantFileFault fault = Fault(csv.line, csv.column, PlantFileFaultKind::kTooManyCells);
            fault.limit = cellLimit;
            return fault;
        }
        default:
            break;
    }
    PlantFileFault fault = Fault(csv.line, csv.column, PlantFileFaultKind::kCsv);
    fault.csvFault = csv.kind;
    return fault;
}

}  // namespace

PlantFile ReadPlantFile(std::string_view bytes) {
    PlantFile file;
    if (bytes.size() > kPlantFileMaxBytes) {
        file.fault = Fault(1, 1, PlantFileFaultKind::kTooLarge);
        return file;
    }
    size_t cellLimit = kPlantFileMaxColumns;
    CCsvReader reader(bytes, {kPlantFileMaxCellBytes, cellLimit});
    CsvRecord record;
    std::array<int, kColumnCount> positions{};
    if (reader.Next(record)) {
        file.fault = FindColumns(record, positions);
        cellLimit = record.fields.size() + kPlantFileExtraCells;
        reader.SetLimits({kPlantFileMaxCellBytes, cellLimit});
    } else if (!reader.Fault()) {
        file.fault = Fault(1, 1, PlantFileFaultKind::kEmpty);
    }
    while (!file.fault && reader.Next(record)) {
        if (file.rows.size() == kPlantFileMaxRows) {
            file.fault = Fault(record.line, 1, PlantFileFaultKind::kTooManyRows);
        } else if (std::optional<PlantRow> row = CRowReader(record, positions).Read(file.fault)) {
            file.rows.push_back(std::move(*row));
        }
    }
    if (!file.fault && reader.Fault()) {
        file.fault = FaultOfCsv(*reader.Fault(), cellLimit);
    }
    if (file.fault) {
        file.rows = {};
    }
    return file;
}

std::string PlantFileFaultText(const PlantFileFault& fault) {
    switch (fault.kind) {
        case PlantFileFaultKind::kCsv:
            return CsvFaultText(fault.csvFault);
        case PlantFileFaultKind::kEmpty:
            return "the file is empty; its first line must name the columns";
        case PlantFileFaultKind::kMissingColumn:
            return "no column " + fault.header + " in the header line";
        case PlantFileFaultKind::kTwoColumns:
            return "a second column " + fault.header + " (" + Quoted(fault.text) + ")";
        case PlantFileFaultKind::kBadMac:
            return fault.header + " " + Quoted(fault.text) +
                   " is not a MAC address like 00:1A:2B:3C:4D:5E";
        case PlantFileFaultKind::kBadMode:
            return fault.header + " " + Quoted(fault.text) +
                   " is not dhcp, static, 自动获取, 静态设置 or a number from 0 to 255";
        case PlantFileFaultKind::kBadAddress:
            return fault.header + " " + Quoted(fault.text) + " is not a dotted IPv4 address";
        case PlantFileFaultKind::kTooLarge:
            return "the file is larger than " + std::to_string(kPlantFileMaxBytes >> 20) +
                   " MiB, more than any plant file";
        case PlantFileFaultKind::kTooManyRows:
            return "more than " + std::to_string(kPlantFileMaxRows) +
                   " module lines, the most a plant file holds";
        case PlantFileFaultKind::kTooManyCells:
            return "the line has more than " + std::to_string(fault.limit) + " cells";
        case PlantFileFaultKind::kCellTooLong:
            return "a cell longer than " + std::to_string(kPlantFileMaxCellBytes) +
                   " bytes, more than any field holds";
        case PlantFileFaultKind::kAddressNeeded:
            break;
    }
    return "a fixed address needs its " + fault.header;
}

std::string PlantFileFaultTextChinese(const PlantFileFault& fault) {
    switch (fault.kind) {
        case PlantFileFaultKind::kCsv:
            switch (fault.csvFault) {
                case CsvFaultKind::kUnclosedQuote:
                    return "引号没有闭合";
                case CsvFaultKind::kTextAfterQuote:
                    return "闭合引号后还有字符";
                case CsvFaultKind::kQuoteInsideCell:
                    return "单元格中间有引号";
                case CsvFaultKind::kNotUtf8:
                case CsvFaultKind::kCellTooLong:
                case CsvFaultKind::kTooManyCells:
                    break;
            }
            return "不是 UTF-8 文本";
        case PlantFileFaultKind::kEmpty:
            return "文件是空的，第一行应为列名";
        case PlantFileFaultKind::kMissingColumn:
            return "缺少列 " + fault.header;
        case PlantFileFaultKind::kTwoColumns:
            return "列 " + fault.header + " 出现了两次";
        case PlantFileFaultKind::kBadMac:
            return Quoted(fault.text) + " 不是 MAC 地址";
        case PlantFileFaultKind::kBadMode:
            return Quoted(fault.text) +
                   " 不是地址模式（自动获取、静态设置、dhcp、static 或 0~255）";
        case PlantFileFaultKind::kBadAddress:
            return Quoted(fault.text) + " 不是 IP 地址";
        case PlantFileFaultKind::kTooLarge:
            return "文件大于 " + std::to_string(kPlantFileMaxBytes >> 20) + " MiB，不是计划文件";
        case PlantFileFaultKind::kTooManyRows:
            return "模块行超过 " + std::to_string(kPlantFileMaxRows) + " 行";
        case PlantFileFaultKind::kTooManyCells:
            return "这一行超过 " + std::to_string(fault.limit) + " 个单元格";
        case PlantFileFaultKind::kCellTooLong:
            return "单元格超过 " + std::to_string(kPlantFileMaxCellBytes) + " 字节";
        case PlantFileFaultKind::kAddressNeeded:
            break;
    }
    return "静态地址需要 " + fault.header;
}
