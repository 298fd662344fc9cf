#pragma once

#include <QString>

// Module texts come from the network: on a terminal or in a spreadsheet they must show what they
// hold and nothing else. These rules look at code points only, never at the locale, so that the
// output is the same wherever a script runs.

// Every control character (C0, DEL, C1) as a visible \xHH escape, and a backslash doubled, so that
// a text holding the characters "\x1b" cannot pass for one holding ESC.
QString VisibleText(const QString& text);

// Columns the text takes on a terminal: wide and full-width East Asian characters count two,
// combining marks and other zero-width characters none, everything else one. For text already
// made visible (no control characters).
int DisplayWidth(const QString& text);
