#include "tools/cli/plant_report.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "protocol/codec/device_info_text.h"
#include "tools/cli/display_text.h"
#include "tools/cli/json_object.h"

namespace {

constexpr int kColumnGap = 2;

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString JsonLine(const PlantLine& line) {
    CJsonObject changes;
    for (const PlantChange& change : line.changes) {
        changes.Object(PlantFieldKey(change.field),
                       CJsonObject().Text("old", change.from).Text("new", change.to));
    }
    CJsonObject object;
    object.Text("mac", line.mac)
        .Text("interface", line.interface)
        .Text("action", line.action)
        .Object("changes", changes)
        .Boolean("changed", line.changed)
        .Text("msg", line.msg);
    if (!line.replacedBy.isEmpty()) {
        object.Object("replacement",
                      CJsonObject().Text("old", line.mac).Text("new", line.replacedBy));
    }
    return object.ToLine();
}

// "ip 10.0.0.11 -> 10.0.0.21, name A -> B (msg)", made visible for a terminal.
QString Details(const PlantLine& line) {
    QStringList parts;
    for (const PlantChange& change : line.changes) {
        parts << QStringLiteral("%1 %2 -> %3")
                     .arg(QLatin1String(PlantFieldKey(change.field)), Utf8(change.from),
                          Utf8(change.to));
    }
    QString details = parts.join(QStringLiteral(", "));
    if (!line.msg.isEmpty()) {
        details += (details.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + line.msg + u')';
    }
    return VisibleText(details);
}

}  // namespace

void CPlantReport::Add(PlantLine line) {
    const auto counted = std::find_if(m_counts.begin(), m_counts.end(), [&](const auto& count) {
        return count.first == line.action;
    });
    if (counted == m_counts.end()) {
        m_counts.emplace_back(line.action, 1);
    } else {
        ++counted->second;
    }
    if (m_json) {
        m_out.Write(JsonLine(line));
    } else {
        m_tableLines.push_back(std::move(line));
    }
}

void CPlantReport::End() {
    if (m_json || m_tableLines.empty()) {
        return;
    }
    const auto cells = [](const PlantLine& line) {
        return std::array<QString, 4>{line.mac, VisibleText(line.interface), line.action,
                                      Details(line)};
    };
    const std::array<QString, 4> header = {QStringLiteral("mac"), QStringLiteral("interface"),
                                           QStringLiteral("action"), QStringLiteral("changes")};
    std::array<int, 4> widths{};
    const auto widen = [&widths](const std::array<QString, 4>& row) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    };
    widen(header);
    for (const PlantLine& line : m_tableLines) {
        widen(cells(line));
    }
    const auto write = [&](const std::array<QString, 4>& row) {
        QString text;
        for (size_t c = 0; c + 1 < row.size(); ++c) {
            text += row[c] + QString(widths[c] - DisplayWidth(row[c]) + kColumnGap, u' ');
        }
        m_out.Write((text + row.back()).trimmed() + u'\n');
    };
    write(header);
    for (const PlantLine& line : m_tableLines) {
        write(cells(line));
    }
}

QString CPlantReport::Summary() const {
    static const char* const kOrder[] = {"unchanged", "change",   "changed", "failed",
                                         "missing",   "unlisted", "refused", "invalid"};
    QStringList parts;
    for (const char* action : kOrder) {
        const auto counted = std::find_if(m_counts.begin(), m_counts.end(), [&](const auto& count) {
            return count.first == QLatin1String(action);
        });
        if (counted != m_counts.end()) {
            parts << QStringLiteral("%1 %2").arg(counted->second).arg(counted->first);
        }
    }
    return parts.join(QStringLiteral(", "));
}

namespace {

// "; replacement: OLD -> NEW (model M on lan1), which apply --replace gives this row", or the
// candidates when there is not one alone.
QString ReplacementText(const PlantStep& step, const PlantRow& row,
                        const std::vector<PlantModule>& modules, PlantLine& line) {
    if (step.replacement >= 0) {
        const PlantModule& module = modules[static_cast<size_t>(step.replacement)];
        line.replacedBy = QString::fromStdString(FormatMac(module.mac));
        return QStringLiteral(
                   "; replacement: %1 -> %2 (model %3 on %4), which apply --replace "
                   "gives this row")
            .arg(QString::fromStdString(FormatMac(row.mac)), line.replacedBy, Utf8(row.model),
                 Utf8(module.interface));
    }
    if (step.replacementCandidates.empty()) {
        return {};
    }
    QStringList macs;
    for (const int m : step.replacementCandidates) {
        macs << QString::fromStdString(FormatMac(modules[static_cast<size_t>(m)].mac));
    }
    return step.replacementCandidates.size() == 1
               ? QStringLiteral(
                     "; %1 could replace it, but could replace another missing "
                     "module too: nothing guessed")
                     .arg(macs.first())
               : QStringLiteral("; %1 modules of model %2 could replace it (%3): nothing guessed")
                     .arg(macs.size())
                     .arg(Utf8(row.model), macs.join(QStringLiteral(", ")));
}

}  // namespace

PlantLine LineOfStep(const PlantStep& step, const std::vector<PlantRow>& rows,
                     const std::vector<PlantModule>& modules) {
    PlantLine line;
    line.action = QLatin1String(PlantActionKey(step.action));
    if (step.module >= 0) {
        const PlantModule& module = modules[static_cast<size_t>(step.module)];
        line.mac = QString::fromStdString(FormatMac(module.mac));
        line.interface = Utf8(module.interface);
    } else {
        const PlantRow& row = rows[static_cast<size_t>(step.row)];
        line.mac = QString::fromStdString(FormatMac(row.mac));
        line.interface = Utf8(row.interface);
        line.msg = QStringLiteral("line %1: not found").arg(row.line) +
                   ReplacementText(step, row, modules, line);
    }
    line.changes = step.changes;
    line.changed = step.action == PlantAction::kChange;
    if (step.gatewayOutsideSubnet) {
        const PlantRow& row = rows[static_cast<size_t>(step.row)];
        line.msg = QStringLiteral("line %1: warning: gateway %2 is outside the subnet of %3/%4")
                       .arg(row.line)
                       .arg(QString::fromStdString(FormatIp(row.gateway)),
                            QString::fromStdString(FormatIp(row.ip)),
                            QString::fromStdString(FormatIp(row.mask)));
    }
    return line;
}
