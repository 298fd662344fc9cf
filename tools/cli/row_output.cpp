#include "tools/cli/row_output.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

constexpr size_t kColumns = 10;
const std::array<const char*, kColumns> kKeys = {
    "interface", "ifIndex", "mac", "name", "model", "version", "ip", "mask", "gateway", "ipMode"};
// Columns that are numbers in JSON.
constexpr std::array<bool, kColumns> kNumeric = {false, true,  false, false, false,
                                                 false, false, false, false, true};

std::array<QString, kColumns> Cells(const DeviceRow& row) {
    return {row.interface, QString::number(row.ifIndex),
            row.mac,       row.name,
            row.model,     row.version,
            row.ip,        row.mask,
            row.gateway,   QString::number(row.ipMode)};
}

QString JsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + u'"';
}

QString CsvField(const QString& text) {
    const bool quote =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (!quote) {
        return text;
    }
    QString escaped = text;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// Texts may hold a line feed or a tab from a device; a table shows them as spaces.
QString TableCell(const QString& text) {
    QString flat = text;
    for (QChar& c : flat) {
        if (c.unicode() < 0x20) {
            c = u' ';
        }
    }
    return flat;
}

}  // namespace

QString FormatJson(const std::vector<DeviceRow>& rows) {
    QString out = QStringLiteral("[");
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto cells = Cells(rows[r]);
        out += r == 0 ? QStringLiteral("\n  {") : QStringLiteral(",\n  {");
        for (size_t c = 0; c < kColumns; ++c) {
            out += (c == 0 ? QString() : QStringLiteral(", ")) +
                   JsonString(QLatin1String(kKeys[c])) + QStringLiteral(": ") +
                   (kNumeric[c] ? cells[c] : JsonString(cells[c]));
        }
        out += u'}';
    }
    out += rows.empty() ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    return out;
}

QString FormatCsv(const std::vector<DeviceRow>& rows) {
    QStringList header;
    for (const char* key : kKeys) {
        header << QLatin1String(key);
    }
    QString out = header.join(u',') + u'\n';
    for (const DeviceRow& row : rows) {
        QStringList fields;
        for (const QString& cell : Cells(row)) {
            fields << CsvField(cell);
        }
        out += fields.join(u',') + u'\n';
    }
    return out;
}

QString FormatTable(const std::vector<DeviceRow>& rows) {
    std::vector<std::array<QString, kColumns>> lines;
    std::array<QString, kColumns> header;
    for (size_t c = 0; c < kColumns; ++c) {
        header[c] = QLatin1String(kKeys[c]);
    }
    lines.push_back(header);
    for (const DeviceRow& row : rows) {
        auto cells = Cells(row);
        for (QString& cell : cells) {
            cell = TableCell(cell);
        }
        lines.push_back(cells);
    }
    std::array<qsizetype, kColumns> widths{};
    for (const auto& line : lines) {
        for (size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], line[c].size());
        }
    }
    QString out;
    for (const auto& line : lines) {
        QString text;
        for (size_t c = 0; c < kColumns; ++c) {
            text += c + 1 == kColumns ? line[c] : line[c].leftJustified(widths[c] + 2);
        }
        out += text + u'\n';
    }
    return out;
}
