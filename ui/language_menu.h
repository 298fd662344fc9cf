#pragma once

class QMenu;
class QWidget;

// "语言 / Language": the choice is kept and takes effect at the next start, so that a window
// never shows two languages at once.
void AddLanguageMenu(QMenu& menu, QWidget& owner);
