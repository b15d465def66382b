#include "display/window_fonts.h"

#include "core/fonts.h"

#include <QString>

namespace {

// A font of its own for a control: every style is set, so that none comes
// from the window's bold font.
QFont plainFont(qreal pointSize) {
    QFont font(FontFamilyOnThisSystem(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(pointSize);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace

QFont ChildWindowFont() {
    QFont font(FontFamilyOnThisSystem(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

QFont TextBoxFont() { return plainFont(8.25); }

QFont LegendFont() { return plainFont(8); }
