#include "platform/dialog/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace {

// Multiplies then divides with rounding to nearest, as MulDiv does for dialog units.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

// The face that stands in for the Windows dialog font: a CJK sans face when one is installed, so
// that the Chinese texts have glyphs, else the desktop's general sans face.
QString ShellDialogFace() {
    static const QString face = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate :
             {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"}) {
            const QString name = QString::fromLatin1(candidate);
            if (families.contains(name)) {
                return name;
            }
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return face;
}

}  // namespace

int DialogBaseUnits::ToPixelsX(int dialogUnits) const {
    return MulDiv(dialogUnits, averageWidth, 4);
}

int DialogBaseUnits::ToPixelsY(int dialogUnits) const {
    return MulDiv(dialogUnits, height, 8);
}

QRect DialogBaseUnits::ToPixels(int x, int y, int cx, int cy) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy));
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabetWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{(alphabetWidth / 26 + 1) / 2, metrics.height()};
}

QFont TemplateFont(const char* faceName, int pointSize) {
    const QString face = QString::fromLatin1(faceName);
    QFont font(face == QLatin1String("MS Shell Dlg") ? ShellDialogFace() : face);
    font.setPointSize(pointSize);
    return font;
}
