// Where the parts of a legend go in a picture: the swatch and label of a
// row, the lines of a wrapped title, the row height of an image legend, the
// place of a user legend and the columns its rows flow through. Plain
// arithmetic in picture pixels (x to the right, y downwards), so that the
// legend routines of the child window only paint what this unit places.
//
// cw is the legend's character width and rh its row height. Fractional
// positions become pixels by rounding halves up (PixelOf), the same for
// every legend and for colour bars.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// A position in pixels, halves rounded up.
int PixelOf(double value);

// The rectangle between two corners given in either order, each corner
// rounded to its pixel; both corner pixels belong to it.
QRect PixelBox(double x1, double y1, double x2, double y2);

// The swatch of a legend row whose top is `top`: from (left + 0.5 cw,
// top + 0.1 rh) to (left + 1.5 cw, top + 0.9 rh).
QRect LegendSwatch(int left, int top, int cw, int rh);

// Where the label of that row is printed from: (left + 2 cw, top).
QPoint LegendLabelAt(int left, int top, int cw);

// The lines of a legend title: every comma starts a new line (the parts
// trimmed); a part wider than `width` loses its first blank-separated word
// to a line of its own until the rest fits. A single word wider than the
// column stands alone and is followed by an empty line. The empty title
// gives no line.
using TextWidth = std::function<double(const QString &)>;
QStringList WrapLegendTitle(const QString &title, int width, const TextWidth &textWidth);

// The row height of an image legend of `classes` classes: 1 (a strip of
// one-pixel rows) when the classes at the height of "X" would not fit the
// picture, else `rowHeight`.
int ImageLegendRowHeight(int classes, int heightOfX, int boxHeight, int rowHeight);

// Where a user legend goes, from its coordinate text. Two items are
// keywords (LEFT, CENTER, RIGHT; TOP, CENTER, BOTTOM, in English or the
// user's language); four are a box x1, y1, x2, y2 of whole numbers, whose
// y2 is the bottom limit (0: the box height). `placed` is false for an
// empty text: the legend then goes on where the legend column stands.
struct UserLegendPlace {
    bool placed = false;
    QString anchorX;  // the first two items, trimmed and upper-cased
    QString anchorY;
    int left = 0;
    int top = 0;
    int bottom = 0;  // rows stop before passing it
};

// The texts of the user's language for Left, Center, Right, Top, Bottom.
struct PlaceWords {
    QString left, center, right, top, bottom;
};

// Throws std::runtime_error ("Type mismatch", "Overflow") when a box
// coordinate is not a whole number of 16 bits.
UserLegendPlace PlaceUserLegend(const QString &coords, int boxWidth, int boxHeight, int cw, int rh, int classes,
                                const PlaceWords &words);

// The rows of a user legend flowing down a column and into the next one
// to the right when the next row would pass the bottom limit.
class LegendRowFlow {
public:
    LegendRowFlow(int left, int columnTop, int bottom, int cw, int rh);
    int left() const { return left_; }
    int y() const { return y_; }
    // Moves below a row whose label is `labelWidth` pixels wide; when the
    // next row would pass the bottom the flow goes back to the column top,
    // the widest label and 2.5 cw to the right.
    void next(int labelWidth);

private:
    int left_;
    int columnTop_;
    int bottom_;
    int cw_;
    int rh_;
    int y_;
    int widest_ = 0;
};
