// The drawing annotations of a child window: points, lines, regions,
// boxes, flood fills and text on its picture, with the font and colour
// that SetDrawFont sets.
#include "display/window_annotations.h"

#include "display/form_sub.h"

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

void WindowAnnotations::SetDrawFont(PictureBox &box, const QString &font, qint16 colour) {
    drawFontBox_ = &box;
    savedDrawFont_ = box.font();
    savedForeColor_ = box.pen().ForeColor;
    if (font.isEmpty()) return;
    QString name;
    qint16 size = 8;
    bool strikeThru = savedDrawFont_.strikeOut();
    bool underline = savedDrawFont_.underline();
    bool italic = savedDrawFont_.italic();
    bool bold = savedDrawFont_.bold();
    FontFromText(font, name, size, strikeThru, underline, italic, bold);
    QFont applied(name);
    applied.setPointSize(std::max<int>(1, size));
    applied.setStrikeOut(strikeThru);
    applied.setUnderline(underline);
    applied.setItalic(italic);
    applied.setBold(bold);
    box.setFont(applied);
    box.pen().ForeColor = PaletteColor(colour);
}

void WindowAnnotations::RestoreDrawFont() {
    if (drawFontBox_.isNull()) return;
    drawFontBox_->setFont(savedDrawFont_);
    drawFontBox_->pen().ForeColor = savedForeColor_;
}

namespace {

constexpr qint16 kTextLeft = 8910;
constexpr qint16 kTextCenter = 8911;
constexpr qint16 kTextRight = 8912;
constexpr qint16 kTextTop = 8913;
constexpr qint16 kTextBottom = 8914;

// The n-th comma-separated item of a coordinate text.
QString item(const QString &coords, int n) { return GetToken(coords, QStringLiteral(","), n); }

double number(const QString &text) { return leadingNumber(text); }

QPointF point(const QString &x, const QString &y) { return {number(x), number(y)}; }

bool readsAsNumber(const QString &text) {
    double value = 0;
    return textToDouble(text, value) == NumberError::None;
}

// A placement keyword: the English word or the user's language's text.
bool isWord(const QString &value, const char *english, qint16 textId) {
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
    if (percentOf(value, percent)) return percent / 100.0 * extent - size / 2;
    if (isWord(value, start, startText)) return 0;
    if (isWord(value, "CENTER", kTextCenter)) return (extent - size) / 2;
    if (isWord(value, end, endText)) return extent - size;
    return 0;
}

// Sets the dash style and pen width of a line style and puts them back at
// the end of the scope.
class LineStyleScope {
public:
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

void WindowAnnotations::DrawPoints() {
    f_.drawing().AnchorX = item(DrawCoords, 1);
    f_.drawing().AnchorY = item(DrawCoords, 2);
    if (f_.drawing().AnchorX.isEmpty() || f_.drawing().AnchorY.isEmpty()) return;
    const QColor colour = PaletteColor(PointColor);
    QPainter painter(&f_.MapBox()->Picture());
    DrawPointSymbol(painter,
                    float(number(f_.drawing().AnchorX)),
                    float(number(f_.drawing().AnchorY)),
                    colour,
                    PointStyle,
                    PointSize);
    // The parameter text is colour, size, symbol and the coordinates: the
    // second x is its sixth value. An empty x skips its pair.
    for (int k = 6;; k += 2) {
        const QString x = veldra::commands::optionValueOf(f_.RunningCall().parameters, k).trimmed();
        const QString y = veldra::commands::optionValueOf(f_.RunningCall().parameters, k + 1).trimmed();
        if (y.isEmpty()) break;
        if (!x.isEmpty()) DrawPointSymbol(painter, float(number(x)), float(number(y)), colour, PointStyle, PointSize);
    }
    painter.end();
    f_.MapBox()->update();
}

bool WindowAnnotations::takeBoxCoordinates(const QString &coords) {
    if (!coords.isEmpty()) {
        f_.drawing().BoxX1 = item(coords, 1);
        f_.drawing().BoxY1 = item(coords, 2);
        f_.drawing().BoxX2 = item(coords, 3);
        f_.drawing().BoxY2 = item(coords, 4);
    }
    return !f_.drawing().BoxX1.isEmpty() && !f_.drawing().BoxY1.isEmpty() && !f_.drawing().BoxX2.isEmpty() &&
           !f_.drawing().BoxY2.isEmpty();
}

// The segments of a line or region; the parameter text is colour, style and
// the coordinates, so the third x is its seventh value.
bool WindowAnnotations::drawSegments(const QString &coords) {
    if (!takeBoxCoordinates(coords)) return false;
    f_.drawing().RegionFirstX = f_.drawing().BoxX1;
    f_.drawing().RegionFirstY = f_.drawing().BoxY1;
    const QColor colour = PaletteColor(LineColor);
    f_.MapBox()->Line(
        point(f_.drawing().BoxX1, f_.drawing().BoxY1), point(f_.drawing().BoxX2, f_.drawing().BoxY2), colour);
    for (int k = 7;; k += 2) {
        f_.drawing().BoxX1 = f_.drawing().BoxX2;
        f_.drawing().BoxY1 = f_.drawing().BoxY2;
        f_.drawing().BoxX2 = veldra::commands::optionValueOf(f_.RunningCall().parameters, k).trimmed();
        f_.drawing().BoxY2 = veldra::commands::optionValueOf(f_.RunningCall().parameters, k + 1).trimmed();
        if (f_.drawing().BoxY2.isEmpty()) break;
        if (!f_.drawing().BoxX2.isEmpty())
            f_.MapBox()->Line(
                point(f_.drawing().BoxX1, f_.drawing().BoxY1), point(f_.drawing().BoxX2, f_.drawing().BoxY2), colour);
    }
    return true;
}

void WindowAnnotations::DrawLine(const QString &coords) {
    const LineStyleScope style(*f_.MapBox(), LineStyle);
    drawSegments(coords);
}

void WindowAnnotations::DrawRegion(const QString &coords) {
    const LineStyleScope style(*f_.MapBox(), LineStyle);
    if (drawSegments(coords))
        f_.MapBox()->Line(point(f_.drawing().BoxX1, f_.drawing().BoxY1),
                          point(f_.drawing().RegionFirstX, f_.drawing().RegionFirstY),
                          PaletteColor(LineColor));
}

void WindowAnnotations::DrawBox(const QString &coords) {
    if (!takeBoxCoordinates(coords)) return;
    const LineStyleScope style(*f_.MapBox(), LineStyle);
    f_.MapBox()->pen().FillStyle = FloodStyle;
    f_.MapBox()->pen().FillColor = PaletteColor(FloodColor);
    f_.MapBox()->Box(point(f_.drawing().BoxX1, f_.drawing().BoxY1),
                     point(f_.drawing().BoxX2, f_.drawing().BoxY2),
                     PaletteColor(LineColor));
}

void WindowAnnotations::DrawFill(const QString &coords) {
    if (!coords.isEmpty()) {
        f_.drawing().AnchorX = item(coords, 1);
        f_.drawing().AnchorY = item(coords, 2);
    }
    if (f_.drawing().AnchorX.isEmpty() || f_.drawing().AnchorY.isEmpty()) return;
    const PictureBox::DrawSettings saved = f_.MapBox()->SaveDrawSettings();
    f_.MapBox()->pen().FillColor = PaletteColor(FloodColor);
    f_.MapBox()->pen().FillStyle = FloodStyle;
    const QPoint at(int(roundHalfEven(number(f_.drawing().AnchorX))), int(roundHalfEven(number(f_.drawing().AnchorY))));
    f_.MapBox()->FloodFill(at, PaletteColor(LineColor));
    f_.MapBox()->RestoreDrawSettings(saved);
    f_.MapBox()->update();
}

void WindowAnnotations::DrawText(const QString &coords) {
    const auto restore = qScopeGuard([this] { RestoreDrawFont(); });
    try {
        if (!coords.isEmpty()) {
            f_.drawing().AnchorX = item(coords, 1).trimmed().toUpper();
            f_.drawing().AnchorY = item(coords, 2).trimmed().toUpper();
        }
        if (f_.drawing().AnchorX.isEmpty() || f_.drawing().AnchorY.isEmpty()) return;
        const int W = f_.MapBox()->Picture().width();
        const int H = f_.MapBox()->Picture().height();
        const int w = int(roundHalfEven(f_.MapBox()->TextWidth(TextString)));
        const int h = int(roundHalfEven(f_.MapBox()->TextHeight(TextString)));
        double x = 0;
        double y = 0;
        if (readsAsNumber(f_.drawing().AnchorX) && readsAsNumber(f_.drawing().AnchorY)) {
            x = number(f_.drawing().AnchorX);
            y = number(f_.drawing().AnchorY);
        } else {
            x = placed(f_.drawing().AnchorX, W, w, "LEFT", kTextLeft, "RIGHT", kTextRight);
            y = placed(f_.drawing().AnchorY, H, h, "TOP", kTextTop, "BOTTOM", kTextBottom);
        }
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        if (x > W - w) x = W - w;
        if (y > H - h) y = H - h;
        f_.MapBox()->pen().CurrentX = x;
        f_.MapBox()->pen().CurrentY = y;
        f_.MapBox()->Print(TextString);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSub.DrawText"));
    }
}
