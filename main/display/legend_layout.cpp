/*
 * Computes legend geometry in picture pixels. PixelOf and PixelBox turn fractional positions into
 * pixel rectangles, LegendSwatch and LegendLabelAt place a row's parts from its top-left, and
 * WrapLegendTitle splits a title by commas and words against a measured width. PlaceUserLegend
 * reads a coordinate text into a starting corner and a bottom limit, from which LegendRowFlow
 * steps rows down and opens a new column to the right. The functions share no state.
 */
#include "display/legend_layout.h"

#include "core/numbers.h"
#include "core/tokenizer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::lround would give
// -3.
int PixelOf(double value) { return static_cast<int>(std::floor(value + 0.5)); }

QRect PixelBox(double x1, double y1, double x2, double y2) {
    const int left = PixelOf(std::min(x1, x2));
    const int right = PixelOf(std::max(x1, x2));
    const int top = PixelOf(std::min(y1, y2));
    const int bottom = PixelOf(std::max(y1, y2));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// With cw 8 and rh 20 at (0, 0) the swatch spans (4, 2) to (12, 18).
QRect LegendSwatch(int left, int top, int cw, int rh) {
    return PixelBox(left + 0.5 * cw, top + 0.1 * rh, left + 1.5 * cw, top + 0.9 * rh);
}

QPoint LegendLabelAt(int left, int top, int cw) { return QPoint(left + 2 * cw, top); }

QStringList WrapLegendTitle(const QString &title, int width, const TextWidth &textWidth) {
    QStringList lines;
    QString rest = title;
    while (!rest.isEmpty()) {
        QString part = ParseString(rest, QStringLiteral(",")).trimmed();
        // Each pass moves the part's first word to a line of its own; a word with no blank after
        // it empties the part, which is then appended as an empty line.
        while (!part.isEmpty() && textWidth(part) > width) {
            lines.append(ParseString(part, QStringLiteral(" ")));
            part = part.trimmed();
        }
        lines.append(part);
    }
    return lines;
}

int ImageLegendRowHeight(int classes, int heightOfX, int boxHeight, int rowHeight) {
    // For example, 30 classes at an X height of 12 need 360 pixels, so in a 300-pixel box the rows
    // shrink to 1.
    return classes * heightOfX > boxHeight ? 1 : rowHeight;
}

namespace {

int wholeNumber(const QString &item) {
    qint16 value = 0;
    const NumberError error = textToInteger16(item.trimmed(), value);
    if (error != NumberError::None) throw std::runtime_error(numberErrorText(error).toStdString());
    return value;
}

bool isWord(const QString &item, const char *english, const QString &translated) {
    return item == QLatin1String(english) || (!translated.isEmpty() && item == translated.toUpper());
}

}  // namespace

UserLegendPlace PlaceUserLegend(const QString &coords, int boxWidth, int boxHeight, int cw, int rh, int classes,
                                const PlaceWords &words) {
    UserLegendPlace place;
    if (coords.isEmpty()) return place;
    place.placed = true;
    QString rest = coords;
    const QString first = ParseString(rest, QStringLiteral(","));
    const QString second = ParseString(rest, QStringLiteral(","));
    place.anchorX = first.trimmed().toUpper();
    place.anchorY = second.trimmed().toUpper();
    place.bottom = boxHeight;
    // A third item means the four-number box form; the first two items, already kept as anchors,
    // are then read as numbers.
    if (!rest.isEmpty()) {
        place.left = wholeNumber(first);
        place.top = wholeNumber(second);
        wholeNumber(ParseString(rest, QString()));  // x2: read, but the legend's width is its own
        const int y2 = wholeNumber(ParseString(rest, QString()));
        if (y2 != 0) place.bottom = y2;
        return place;
    }
    const QString &x = place.anchorX;
    if (isWord(x, "CENTER", words.center))
        place.left = (boxWidth - cw) / 2;
    else if (isWord(x, "RIGHT", words.right))
        place.left = boxWidth - 8 * cw;
    else
        place.left = 0;  // LEFT and anything else
    const QString &y = place.anchorY;
    // BOTTOM leaves room for the classes plus five rows: 10 classes at rh 12 in a 300 box give top
    // 120.
    if (isWord(y, "CENTER", words.center))
        place.top = (boxHeight - rh) / 2;
    else if (isWord(y, "BOTTOM", words.bottom))
        place.top = boxHeight - (classes + 5) * rh;
    else
        place.top = 0;  // TOP and anything else
    return place;
}

LegendRowFlow::LegendRowFlow(int left, int columnTop, int bottom, int cw, int rh)
    : left_(left), columnTop_(columnTop), bottom_(bottom), cw_(cw), rh_(rh), y_(columnTop) {}

void LegendRowFlow::next(int labelWidth) {
    y_ += rh_;
    widest_ = std::max(widest_, labelWidth);
    // With rh 12, bottom 100 and top 0, the row at 96 would end at 108, so the flow wraps; from
    // left 10, with widest label 40 and cw 8, the new column starts at 70.
    if (y_ + rh_ > bottom_) {
        y_ = columnTop_;
        left_ = PixelOf(left_ + widest_ + 2.5 * cw_);
        widest_ = 0;
    }
}
