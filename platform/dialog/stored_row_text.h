#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// A list row's texts as the list keeps them: its cells in UTF-8, separated by a zero byte, in an
// allocation of their own length. Module texts are nearly all ASCII, which UTF-8 holds in half
// the room of UTF-16: on a plant of a hundred thousand rows that is a sixth of the window's
// memory. Shown, sorted and filtered exactly as the UTF-16 texts they came from.
QByteArray StoredCells(const QString& cells);
// The column's cell; empty when the row has fewer cells.
QByteArrayView StoredCell(const QByteArray& cells, int column);
// Whether any cell holds the text, regardless of case.
bool StoredCellsContain(const QByteArray& cells, QStringView text);

// A stored cell as UTF-16 for comparing, on the stack when it is short ASCII.
class CCellText {
public:
    explicit CCellText(QByteArrayView utf8);
    QStringView View() const;

private:
    QVarLengthArray<char16_t, 64> m_ascii;
    QString m_decoded;  // a cell that is not ASCII
    bool m_isAscii = true;
};
