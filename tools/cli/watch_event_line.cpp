#include "tools/cli/watch_event_line.h"

#include <QStringList>
#include <vector>

#include "tools/cli/display_text.h"
#include "tools/cli/history_time.h"
#include "tools/cli/json_object.h"

namespace {

QString Shown(const std::string& utf8) {
    return VisibleText(QString::fromStdString(utf8));
}

QString Joined(const std::vector<std::string>& texts) {
    QStringList shown;
    for (const std::string& text : texts) {
        shown << Shown(text);
    }
    return shown.join(QStringLiteral(", "));
}

// What follows the module's identity: the change, the drift or the module's own report.
QString Detail(const WatchEvent& event) {
    switch (event.kind) {
        case WatchEventKind::kAddressChanged:
        case WatchEventKind::kNameChanged:
        case WatchEventKind::kVersionChanged:
            return Shown(event.from) + QStringLiteral(" -> ") + Shown(event.to);
        case WatchEventKind::kDrift:
            return Shown(event.field) + QStringLiteral(" planned ") + Shown(event.from) +
                   QStringLiteral(", seen ") + Shown(event.to);
        case WatchEventKind::kConflict:
        case WatchEventKind::kConflictCleared:
            return Joined(event.macs);
        case WatchEventKind::kMissing:
            return QStringLiteral("planned name ") + Shown(event.name);
        default:
            return QStringLiteral("name ") + Shown(event.name) + QStringLiteral(" model ") +
                   Shown(event.model) + QStringLiteral(" version ") + Shown(event.version);
    }
}

}  // namespace

QString WatchEventText(const WatchEvent& event, bool withTime) {
    QStringList words;
    if (withTime) {
        words << HistoryTimeUtc(event.timeMs);
    }
    words << QLatin1String(WatchEventKey(event.kind));
    words << (event.interface.empty() ? QStringLiteral("-") : Shown(event.interface));
    if (!event.mac.empty()) {
        words << QString::fromStdString(event.mac);
    }
    words << QString::fromStdString(event.ip) + u':';
    words << Detail(event);
    return words.join(u' ') + u'\n';
}

QString WatchEventJson(const WatchEvent& event) {
    CJsonObject object;
    object.Text("time", HistoryTimeUtc(event.timeMs))
        .Text("event", WatchEventKey(event.kind))
        .Text("interface", event.interface)
        .Text("mac", event.mac)
        .Text("ip", event.ip)
        .Text("name", event.name)
        .Text("model", event.model)
        .Text("version", event.version)
        .Text("field", event.field)
        .Text("old", event.from)
        .Text("new", event.to)
        .Texts("macs", event.macs);
    return object.ToLine();
}
