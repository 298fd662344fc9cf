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
        fault = PlantFileFault{
            m_record.line,          m_positions[column] + 1, kind,
            CsvFaultKind::kNotUtf8, kHeaders[column].key,    std::string(RawCell(column))};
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
            return PlantFileFault{header.line,
                                  static_cast<int>(i) + 1,
                                  PlantFileFaultKind::kTwoColumns,
                                  CsvFaultKind::kNotUtf8,
                                  kHeaders[column].key,
                                  header.fields[i].text};
        }
        positions[column] = static_cast<int>(i);
    }
    for (int c = 0; c < kColumnCount; ++c) {
        if (kHeaders[c].needed && positions[c] < 0) {
            return PlantFileFault{header.line,
                                  static_cast<int>(header.fields.size()) + 1,
                                  PlantFileFaultKind::kMissingColumn,
                                  CsvFaultKind::kNotUtf8,
                                  kHeaders[c].key,
                                  {}};
        }
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

PlantFile ReadPlantFile(std::string_view bytes) {
    PlantFile file;
    const CsvDocument document = ReadCsv(bytes);
    if (document.records.empty() && !document.fault) {
        file.fault =
            PlantFileFault{1, 1, PlantFileFaultKind::kEmpty, CsvFaultKind::kNotUtf8, {}, {}};
        return file;
    }
    if (!document.records.empty()) {
        std::array<int, kColumnCount> positions{};
        file.fault = FindColumns(document.records.front(), positions);
        for (size_t i = 1; i < document.records.size() && !file.fault; ++i) {
            if (std::optional<PlantRow> row =
                    CRowReader(document.records[i], positions).Read(file.fault)) {
                file.rows.push_back(std::move(*row));
            }
        }
    }
    if (!file.fault && document.fault) {
        file.fault = PlantFileFault{document.fault->line,
                                    document.fault->column,
                                    PlantFileFaultKind::kCsv,
                                    document.fault->kind,
                                    {},
                                    {}};
    }
    if (file.fault) {
        file.rows.clear();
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
        case PlantFileFaultKind::kAddressNeeded:
            break;
    }
    return "静态地址需要 " + fault.header;
}
