#include "tools/cli/row_output.h"

#include <algorithm>
#include <array>

#include "common/csv/csv_cell.h"
#include "tools/cli/display_text.h"

namespace {

constexpr size_t kColumns = 10;
const std::array<const char*, kColumns> kKeys = {
    "interface", "ifIndex", "mac", "name", "model", "version", "ip", "mask", "gateway", "ipMode"};
// Columns that are numbers: bare in JSON.
constexpr std::array<bool, kColumns> kNumeric = {false, true,  false, false, false,
                                                 false, false, false, false, true};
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

bool NeedsJsonEscape(char16_t code) {
    return code == u'"' || code == u'\\' || code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
           code == 0x2028 || code == 0x2029;
}

// Every character kept: only what JSON cannot hold raw, and the controls that would act on a
// terminal that shows the document, are written as escapes.
void AppendJsonString(QString& out, const QString& text) {
    out += u'"';
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!NeedsJsonEscape(code)) {
            out += c;
        } else if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (code == u'\n') {
            out += QStringLiteral("\\n");
        } else {
            out += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        }
    }
    out += u'"';
}

QString JsonObject(const DeviceRow& row) {
    const auto cells = Cells(row);
    QString out;
    out.reserve(256);  // a row's object is about 230 characters
    out += u'{';
    for (size_t c = 0; c < kColumns; ++c) {
        if (c > 0) {
            out += QLatin1String(", ");
        }
        out += u'"';
        out += QLatin1String(kKeys[c]);
        out += QLatin1String("\": ");
        if (kNumeric[c]) {
            out += cells[c];
        } else {
            AppendJsonString(out, cells[c]);
        }
    }
    out += u'}';
    return out;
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
            m_out.Write((m_count == 0 ? QStringLiteral("\n  ") : QStringLiteral(",\n  ")) +
                        JsonObject(row));
            break;
        case RowFormat::kJsonLines:
            m_out.Write(JsonObject(row) + u'\n');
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
