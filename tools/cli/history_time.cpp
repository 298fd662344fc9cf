#include "tools/cli/history_time.h"

#include <QDate>
#include <QDateTime>

std::optional<int64_t> ParseHistoryTime(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10) {
        return date.startOfDay().toMSecsSinceEpoch();
    }
    QString dateTime = text;
    if (dateTime.size() > 10 && dateTime[10] == u' ') {
        dateTime[10] = u'T';
    }
    const QDateTime parsed = QDateTime::fromString(dateTime, Qt::ISODateWithMs);
    if (!parsed.isValid() || dateTime.size() < 16) {
        return std::nullopt;
    }
    return parsed.toMSecsSinceEpoch();
}

QString HistoryTimeUtc(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString HistoryTimeLocal(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
