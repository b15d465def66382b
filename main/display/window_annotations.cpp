// The drawing annotations of a child window: points, lines, regions,
// boxes, flood fills and text on its picture, with the font and colour
// that SetDrawFont sets.
#include "display/window_annotations.h"

#include "display/form_sub_state.h"
#include "display/picture_box.h"

#include "core/draw_styles.h"
#include "display/palette16.h"

#include "core/error_reporter.h"
#include "core/fonts.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/point_symbols.h"
#include "core/tokenizer.h"

#include "commands/current_command.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

// The box, its font and its text colour are recorded before anything changes, so RestoreDrawFont
// can put them back even when the font text is empty and nothing is set.
void WindowAnnotations::SetDrawFont(PictureBox &box, const QString &font, qint16 colour) {
    drawFontBox_ = &box;
    savedDrawFont_ = box.font();
    savedForeColor_ = box.pen().ForeColor;
    if (font.isEmpty()) return;
    QString name;
    // FontFromText starts from size 8 and the current font's styles.
    qint16 size = 8;
    bool strikeThru = savedDrawFont_.strikeOut();
    bool underline = savedDrawFont_.underline();
    bool italic = savedDrawFont_.italic();
    bool bold = savedDrawFont_.bold();
    FontFromText(font, name, size, strikeThru, underline, italic, bold);
    QFont applied(name);
    // The size is kept at 1 point at least, since QFont rejects a point size of zero or less.
    applied.setPointSize(std::max<int>(1, size));
    applied.setStrikeOut(strikeThru);
    applied.setUnderline(underline);
    applied.setItalic(italic);
    applied.setBold(bold);
    box.setFont(applied);
    box.pen().ForeColor = PaletteColor(colour);
}

void WindowAnnotations::RestoreDrawFont() {
    // Nothing to restore when no box was recorded.
    if (drawFontBox_.isNull()) return;
    drawFontBox_->setFont(savedDrawFont_);
    drawFontBox_->pen().ForeColor = savedForeColor_;
}

namespace {

// Text ids of the user's-language placement words, looked up through GetText.
constexpr qint16 kTextLeft = 8910;
constexpr qint16 kTextCenter = 8911;
constexpr qint16 kTextRight = 8912;
constexpr qint16 kTextTop = 8913;
constexpr qint16 kTextBottom = 8914;

// The n-th comma-separated item of a coordinate text.
QString item(const QString &coords, int n) { return GetToken(coords, QStringLiteral(","), n); }

double number(const QString &text) { return leadingNumber(text); }

QPointF point(const QString &x, const QString &y) { return {number(x), number(y)}; }

// DrawText uses this to tell pixel coordinates apart from keywords and percentages.
bool readsAsNumber(const QString &text) {
    double value = 0;
    return textToDouble(text, value) == NumberError::None;
}

// A placement keyword: the English word or the user's language's text.
bool isWord(const QString &value, const char *english, qint16 textId) {
    // The looked-up text is upper-cased because DrawText upper-cases the anchors before comparing.
    return value == QLatin1String(english) || value == GetText(textId).toUpper();
}

// The percentage, or nothing, of a value ending in "%".
bool percentOf(const QString &value, double &percent) {
    if (!value.endsWith(QLatin1Char('%'))) return false;
    percent = number(value.left(value.size() - 1));
    return true;
}

// One placement coordinate of "Draw Text": `extent` is the picture's width
// (height), `size` the text's whole width (height).
double placed(const QString &value, int extent, int size, const char *start, qint16 startText, const char *end,
              qint16 endText) {
    double percent = 0;
    // A percentage centres the text on that point: 50% of a width of 400 with a text 60 wide gives
    // 200 - 30 = 170; the half size uses integer division, so a width of 61 subtracts 30.
    if (percentOf(value, percent)) return percent / 100.0 * extent - size / 2;
    if (isWord(value, start, startText)) return 0;
    // CENTER gives (400 - 60) / 2 = 170 in the same example, also with integer division.
    if (isWord(value, "CENTER", kTextCenter)) return (extent - size) / 2;
    if (isWord(value, end, endText)) return extent - size;
    // A word that matches no keyword puts the text at 0.
    return 0;
}

// Sets the dash style and pen width of a line style and puts them back at
// the end of the scope.
class LineStyleScope {
public:
    // All four draw settings are saved, though only dash and width change here, so the fill that
    // DrawBox sets inside the scope is put back as well.
    LineStyleScope(PictureBox &box, qint16 lineStyle) : box_(box), saved_(box.SaveDrawSettings()) {
        const LineStyleSettings settings = LineStyleRule(lineStyle);
        box.pen().DrawStyle = settings.drawStyle;
        box.pen().DrawWidth = settings.drawWidth;
    }
    ~LineStyleScope() { box_.RestoreDrawSettings(saved_); }
    LineStyleScope(const LineStyleScope &) = delete;
    LineStyleScope &operator=(const LineStyleScope &) = delete;

private:
    PictureBox &box_;
    PictureBox::DrawSettings saved_;
};

}  // namespace

void WindowAnnotations::DrawPoints(const QString &parameters) {
    // The first point comes from DrawCoords, not from the parameter text; a missing x or y draws
    // nothing, not even the further points.
    drawing_.AnchorX = item(DrawCoords, 1);
    drawing_.AnchorY = item(DrawCoords, 2);
    if (drawing_.AnchorX.isEmpty() || drawing_.AnchorY.isEmpty()) return;
    const QColor colour = PaletteColor(PointColor);
    QPainter painter(&picture_.Picture());
    DrawPointSymbol(
        painter, float(number(drawing_.AnchorX)), float(number(drawing_.AnchorY)), colour, PointStyle, PointSize);
    // The parameter text is colour, size, symbol and the coordinates: the
    // second x is its sixth value. An empty x skips its pair.
    for (int k = 6;; k += 2) {
        const QString x = veldra::commands::optionValueOf(parameters, k).trimmed();
        const QString y = veldra::commands::optionValueOf(parameters, k + 1).trimmed();
        // The first empty y ends the list of points.
        if (y.isEmpty()) break;
        if (!x.isEmpty()) DrawPointSymbol(painter, float(number(x)), float(number(y)), colour, PointStyle, PointSize);
    }
    painter.end();
    picture_.update();
}

bool WindowAnnotations::takeBoxCoordinates(const QString &coords) {
    // Empty coordinates keep the previous box, so a command given without coordinates reuses the
    // last ones; false when any of the four is still empty.
    if (!coords.isEmpty()) {
        drawing_.BoxX1 = item(coords, 1);
        drawing_.BoxY1 = item(coords, 2);
        drawing_.BoxX2 = item(coords, 3);
        drawing_.BoxY2 = item(coords, 4);
    }
    return !drawing_.BoxX1.isEmpty() && !drawing_.BoxY1.isEmpty() && !drawing_.BoxX2.isEmpty() &&
           !drawing_.BoxY2.isEmpty();
}

// The segments of a line or region; the parameter text is colour, style and
// the coordinates, so the third x is its seventh value.
bool WindowAnnotations::drawSegments(const QString &coords, const QString &parameters) {
    if (!takeBoxCoordinates(coords)) return false;
    // The first point is kept so that DrawRegion can close the figure back to it.
    drawing_.RegionFirstX = drawing_.BoxX1;
    drawing_.RegionFirstY = drawing_.BoxY1;
    const QColor colour = PaletteColor(LineColor);
    picture_.Line(point(drawing_.BoxX1, drawing_.BoxY1), point(drawing_.BoxX2, drawing_.BoxY2), colour);
    for (int k = 7;; k += 2) {
        // Each segment starts where the last one ended: a further pair 50,60 draws from the
        // previous end to (50,60).
        drawing_.BoxX1 = drawing_.BoxX2;
        drawing_.BoxY1 = drawing_.BoxY2;
        drawing_.BoxX2 = veldra::commands::optionValueOf(parameters, k).trimmed();
        drawing_.BoxY2 = veldra::commands::optionValueOf(parameters, k + 1).trimmed();
        if (drawing_.BoxY2.isEmpty()) break;
        if (!drawing_.BoxX2.isEmpty())
            picture_.Line(point(drawing_.BoxX1, drawing_.BoxY1), point(drawing_.BoxX2, drawing_.BoxY2), colour);
    }
    return true;
}

void WindowAnnotations::DrawLine(const QString &coords, const QString &parameters) {
    // The line style holds for every segment and is put back when the scope ends, also after an
    // early return.
    const LineStyleScope style(picture_, LineStyle);
    drawSegments(coords, parameters);
}

void WindowAnnotations::DrawRegion(const QString &coords, const QString &parameters) {
    const LineStyleScope style(picture_, LineStyle);
    // A closing segment runs from the last end point back to the first: points A, B and C give AB,
    // BC and then CA.
    if (drawSegments(coords, parameters))
        picture_.Line(point(drawing_.BoxX1, drawing_.BoxY1),
                      point(drawing_.RegionFirstX, drawing_.RegionFirstY),
                      PaletteColor(LineColor));
}

void WindowAnnotations::DrawBox(const QString &coords) {
    // Missing coordinates return before the style scope, so the settings are left untouched.
    if (!takeBoxCoordinates(coords)) return;
    const LineStyleScope style(picture_, LineStyle);
    // These fill settings are put back by the scope's destructor together with dash and width.
    picture_.pen().FillStyle = FloodStyle;
    picture_.pen().FillColor = PaletteColor(FloodColor);
    picture_.Box(point(drawing_.BoxX1, drawing_.BoxY1), point(drawing_.BoxX2, drawing_.BoxY2), PaletteColor(LineColor));
}

void WindowAnnotations::DrawFill(const QString &coords) {
    if (!coords.isEmpty()) {
        drawing_.AnchorX = item(coords, 1);
        drawing_.AnchorY = item(coords, 2);
    }
    if (drawing_.AnchorX.isEmpty() || drawing_.AnchorY.isEmpty()) return;
    // The fill style and colour are changed only for this fill and restored after it.
    const PictureBox::DrawSettings saved = picture_.SaveDrawSettings();
    picture_.pen().FillColor = PaletteColor(FloodColor);
    picture_.pen().FillStyle = FloodStyle;
    // Rounded half to even: 10.5 becomes 10 and 11.5 becomes 12.
    const QPoint at(int(roundHalfEven(number(drawing_.AnchorX))), int(roundHalfEven(number(drawing_.AnchorY))));
    // The fill spreads until it meets the line colour, so figures drawn in LineColor bound it.
    picture_.FloodFill(at, PaletteColor(LineColor));
    picture_.RestoreDrawSettings(saved);
    picture_.update();
}

void WindowAnnotations::DrawText(const QString &coords) {
    // The guard puts back the font and colour from SetDrawFont on every exit, the early return and
    // a caught exception among them.
    const auto restore = qScopeGuard([this] { RestoreDrawFont(); });
    try {
        if (!coords.isEmpty()) {
            // Upper-cased so that placement keywords match whatever their letter case.
            drawing_.AnchorX = item(coords, 1).trimmed().toUpper();
            drawing_.AnchorY = item(coords, 2).trimmed().toUpper();
        }
        if (drawing_.AnchorX.isEmpty() || drawing_.AnchorY.isEmpty()) return;
        const int W = picture_.Picture().width();
        const int H = picture_.Picture().height();
        const int w = int(roundHalfEven(picture_.TextWidth(TextString)));
        const int h = int(roundHalfEven(picture_.TextHeight(TextString)));
        double x = 0;
        double y = 0;
        // Both anchors must be numbers for pixel placement; otherwise each is placed on its own,
        // so "10" with "CENTER" puts x at 0, since placed knows no plain number.
        if (readsAsNumber(drawing_.AnchorX) && readsAsNumber(drawing_.AnchorY)) {
            x = number(drawing_.AnchorX);
            y = number(drawing_.AnchorY);
        } else {
            x = placed(drawing_.AnchorX, W, w, "LEFT", kTextLeft, "RIGHT", kTextRight);
            y = placed(drawing_.AnchorY, H, h, "TOP", kTextTop, "BOTTOM", kTextBottom);
        }
        // Clamped to keep the whole text on the picture: at width 400 a text 60 wide given x 380
        // moves to 340; a text wider than the picture ends at a negative x, since the upper clamp
        // comes last.
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        if (x > W - w) x = W - w;
        if (y > H - h) y = H - h;
        picture_.pen().CurrentX = x;
        picture_.pen().CurrentY = y;
        picture_.Print(TextString);
    } catch (const std::exception &e) {
        // A failure is reported under the routine label FormSub.DrawText, and the guard still
        // restores the font.
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSub.DrawText"));
    }
}
