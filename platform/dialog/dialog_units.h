#pragma once

#include <QFont>
#include <QRect>

// The horizontal and vertical base units of a dialog font, in pixels, as the Windows dialog
// manager derives them: one dialog unit is a quarter of the average character width across and
// an eighth of the character height down.
struct DialogBaseUnits {
    int averageWidth = 0;
    int height = 0;

    int ToPixelsX(int dialogUnits) const;
    int ToPixelsY(int dialogUnits) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// The template's face name mapped to a font that this machine has, at the template's point size.
QFont TemplateFont(const char* faceName, int pointSize);
