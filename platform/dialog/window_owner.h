#pragma once

class QWidget;

// Gives a window opened without a parent the owner the Windows framework would give it: the
// window that runs modally at the moment (the main window, or the dialog open over it), or none
// when nothing does. An owned window stays above its owner, opens centred over it and has no
// taskbar button of its own. A window with a parent belongs to it already.
void TakeSafeOwner(QWidget* window);
