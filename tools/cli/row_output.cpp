#include "tools/cli/row_output.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/csv/csv_cell.h"
#include "tools/cli/display_text.h"
#include "tools/cli/json_object.h"

namespace {

constexpr size_t kColumns = 10;
const std::array<const char*, kColumns> kKeys = {
    "interface", "ifIndex", "mac", "name", "model", "version", "ip", "mask", "gateway", "ipMode"};
constexpr size_t kIpModeColumn = 9;
constexpr int kColumnGap = 2;

std::array<QString, kColumns> Cells(const DeviceRow& row) {
    return {row.interface, QString::number(row.ifIndex),
            row.mac,       row.name,
            row.model,     row.version,
            row.ip,        row.mask,
            row.gateway,   QString::number(row.ipMode)};
}

QString IpModeText(int ipMode) {
    switch (ipMode) {
        case 0:
            return QStringLiteral("dhcp");
        case 1:
            return QStringLiteral("static");
        default:
            return QString::number(ipMode);
    }
}

std::string JsonObject(const DeviceRow& row) {
    return CJsonObject()
        .Text("interface", row.interface)
        .Integer("ifIndex", row.ifIndex)
        .Text("mac", row.mac)
        .Text("name", row.name)
        .Text("model", row.model)
        .Text("version", row.version)
        .Text("ip", row.ip)
        .Text("mask", row.mask)
        .Text("gateway", row.gateway)
        .Integer("ipMode", row.ipMode)
        .ToUtf8();
}

// Module texts made visible first, so that no control character reaches a spreadsheet.
QString CsvLineOf(const std::array<QString, kColumns>& cells) {
    std::vector<std::string> texts;
    texts.reserve(kColumns);
    for (const QString& cell : cells) {
        texts.push_back(VisibleText(cell).toStdString());
    }
    return QString::fromStdString(CsvLine(texts));
}

std::array<QString, kColumns> HeaderCells() {
    std::array<QString, kColumns> header;
    for (size_t c = 0; c < kColumns; ++c) {
        header[c] = QLatin1String(kKeys[c]);
    }
    return header;
}

// What the table shows of a row: ipMode by name, every text made visible.
std::array<QString, kColumns> TableCells(const DeviceRow& row) {
    auto cells = Cells(row);
    cells[kIpModeColumn] = IpModeText(row.ipMode);
    for (QString& cell : cells) {
        cell = VisibleText(cell);
    }
    return cells;
}

QString TableLine(const std::array<QString, kColumns>& cells,
                  const std::array<int, kColumns>& widths) {
    QString line;
    for (size_t c = 0; c + 1 < kColumns; ++c) {
        line += cells[c] + QString(widths[c] - DisplayWidth(cells[c]) + kColumnGap, u' ');
    }
    return line + cells[kColumns - 1] + u'\n';
}

// Line by line, the cells made twice rather than held, so that a plant's table costs no more
// than its rows.
void WriteTable(const std::vector<DeviceRow>& rows, CCheckedOutput& out) {
    const std::array<QString, kColumns> header = HeaderCells();
    std::array<int, kColumns> widths{};
    const auto widen = [&widths](const std::array<QString, kColumns>& cells) {
        for (size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
        }
    };
    widen(header);
    for (const DeviceRow& row : rows) {
        widen(TableCells(row));
    }
    out.Write(TableLine(header, widths));
    for (const DeviceRow& row : rows) {
        out.Write(TableLine(TableCells(row), widths));
    }
}

}  // namespace

void CRowWriter::BeginOnce() {
    if (m_begun) {
        return;
    }
    m_begun = true;
    switch (m_format) {
        case RowFormat::kCsv:
            m_out.Write(CsvLineOf(HeaderCells()));
            break;
        case RowFormat::kJson:
            m_out.Write(QStringLiteral("["));
            break;
        case RowFormat::kTable:
        case RowFormat::kJsonLines:
            break;
    }
}

void CRowWriter::Add(const DeviceRow& row) {
    BeginOnce();
    switch (m_format) {
        case RowFormat::kTable:
            m_tableRows.push_back(row);
            break;
        case RowFormat::kCsv:
            m_out.Write(CsvLineOf(Cells(row)));
            break;
        case RowFormat::kJson:
            m_out.Write(std::string_view(m_count == 0 ? "\n  " : ",\n  "));
            m_out.Write(JsonObject(row));
            break;
        case RowFormat::kJsonLines:
            m_out.Write(JsonObject(row) + '\n');
            m_out.Flush();  // for a tool that follows the scan
            break;
    }
    ++m_count;
}

void CRowWriter::End() {
    BeginOnce();
    switch (m_format) {
        case RowFormat::kTable:
            WriteTable(m_tableRows, m_out);
            break;
        case RowFormat::kJson:
            m_out.Write(m_count == 0 ? QStringLiteral("]\n") : QStringLiteral("\n]\n"));
            break;
        case RowFormat::kCsv:
        case RowFormat::kJsonLines:
            break;
    }
}
