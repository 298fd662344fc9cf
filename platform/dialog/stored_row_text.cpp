#include "platform/dialog/stored_row_text.h"

#include <algorithm>

namespace {

constexpr char kCellEnd = '\0';

bool IsAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

QByteArray StoredCells(const QString& cells) {
    const bool ascii =
        std::all_of(cells.begin(), cells.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray utf8 = cells.toUtf8();  // its room is three bytes a character
        return QByteArray(utf8.constData(), utf8.size());
    }
    QByteArray narrow(cells.size(), Qt::Uninitialized);
    std::transform(cells.begin(), cells.end(), narrow.begin(),
                   [](QChar c) { return static_cast<char>(c.unicode()); });
    return narrow;
}

QByteArrayView StoredCell(const QByteArray& cells, int column) {
    qsizetype begin = 0;
    for (int i = 0; i < column; ++i) {
        begin = cells.indexOf(kCellEnd, begin);
        if (begin < 0) {
            return {};
        }
        ++begin;
    }
    qsizetype end = cells.indexOf(kCellEnd, begin);
    if (end < 0) {
        end = cells.size();
    }
    return QByteArrayView(cells).sliced(begin, end - begin);
}

bool StoredCellsContain(const QByteArray& cells, QStringView text) {
    if (IsAscii(cells)) {
        return QLatin1StringView(cells).contains(text, Qt::CaseInsensitive);
    }
    return QString::fromUtf8(cells).contains(text, Qt::CaseInsensitive);
}

CCellText::CCellText(QByteArrayView utf8) : m_isAscii(IsAscii(utf8)) {
    if (m_isAscii) {
        m_ascii.resize(utf8.size());
        std::copy(utf8.begin(), utf8.end(), m_ascii.begin());
    } else {
        m_decoded = QString::fromUtf8(utf8);
    }
}

QStringView CCellText::View() const {
    return m_isAscii ? QStringView(m_ascii.constData(), m_ascii.size()) : QStringView(m_decoded);
}
