/*
 * Fills the class rows of the colour-table grid (number, From, To, legend) by one of three
 * families of methods: image methods from a 256-entry histogram, map methods from loaded data
 * values limited to DataValueMin..DataValueMax, and user methods from a minimum, maximum and
 * interval. Each map method first calls firstClassRow. Through AdjustforScaleFactor, that call
 * sizes the grid and may give row 1 to a scale-factor row. The map bounds and legends are then
 * formatted by MapTexts. Image and user rows go through writeClassRow, which also prepares the
 * colour cells. A method that returns a refusal does so before it changes the grid.
 */
#include "colour/class_ranges.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "display/colour_schemes.h"
#include "display/mvd_dll.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace colour {

namespace {

constexpr qint16 kTextScaleTooLarge = 8542;
// Cap on rows for the image methods and for the map unique-values method; rows past it are dropped
// without a message.
constexpr int kMostImageClasses = 255;
// Cap on rows for the two user methods. The cap also ends their loops whenever v never passes
// maximum, for example with a zero interval.
constexpr int kMostUserClasses = 256;
const QString kTo = QStringLiteral(" to ");

// Rounds halves to even before truncating to int, so 2.5 gives 2 and 3.5 gives 4.
int cint(double value) { return int(roundHalfEven(value)); }

// Adds one row when `row` lies beyond the grid.
void growTo(ColourGrid &grid, int row) {
    // The grid never shrinks here, so rows past the last one written keep their old contents.
    if (row > grid.rows() - 1) grid.setRows(row + 1);
}

// A class row of the image and user methods: number, bounds, empty colour
// cells made 0, the swatch repainted, then the legend.
void writeClassRow(ColourGrid &grid, int row, const QString &from, const QString &to, const QString &legend) {
    grid.GridSetText(row, kColumnNumber, RowNumberText(row));
    grid.GridSetText(row, kColumnFrom, from);
    grid.GridSetText(row, kColumnTo, to);
    // Only empty colour cells are set, so rows that already had a colour keep it and new rows come
    // out black.
    for (int column : {kColumnRed, kColumnGreen, kColumnBlue})
        if (grid.text(row, column).isEmpty()) grid.GridSetText(row, column, QStringLiteral("0"));
    // The current cell is left on the legend column of the row just written.
    grid.setCurrent(row, kColumnLegend);
    grid.UpdateColor(row);
    grid.GridSetText(row, kColumnLegend, legend);
}

// The texts of the map methods' bounds and legends.
class MapTexts {
public:
    // The number pattern depends on the width of the data range, so all bounds of one run share
    // the same format.
    MapTexts() : pattern_(NumberFormatFor(double(DataValueMax) - double(DataValueMin))) {
        double factor = 0;
        // Scaling is used only when LegScaleFactor parses as a non-zero number. The factor is read
        // here, so this object must be built after AdjustforScaleFactor has rewritten
        // LegScaleFactor.
        scaled_ = textToDouble(LegScaleFactor, factor) == NumberError::None && factor != 0;
        factor_ = factor;
        upper_ = IsUpperLegendRange(LegRange);
    }
    QString bound(float value) const {
        // Zero is written as "0" whatever the pattern would give.
        return value == 0 ? QStringLiteral("0") : FormatNumber(double(value), pattern_);
    }
    QString legend(int classNumber, float from, float to) const {
        const QString f = scaled_ ? scaledText(from) : bound(from);
        const QString t = scaled_ ? scaledText(to) : bound(to);
        // With an upper legend range, every class after the first shows only its upper bound. For
        // example, class 2 spanning 10..20 gives "< 20".
        if (upper_ && classNumber > 1) return QStringLiteral("< ") + t;
        return f + kTo + t;
    }
    void write(ColourGrid &grid, int row, int classNumber, float from, float to) const {
        grid.GridSetText(row, kColumnNumber, RowNumberText(row));
        grid.GridSetText(row, kColumnFrom, bound(from));
        grid.GridSetText(row, kColumnTo, bound(to));
        grid.GridSetText(row, kColumnLegend, legend(classNumber, from, to));
    }

private:
    // Divides by the factor and rounds down with no decimals: 1234 with factor 100 gives "12", and
    // -150 gives "-2".
    QString scaledText(float value) const { return QString::number(std::floor(double(value) / factor_), 'f', 0); }

    QString pattern_;
    bool scaled_ = false;
    double factor_ = 1;
    bool upper_ = false;
};

// Writes N classes from bounds[0..N] from `row` on.
void FillRowsWithRange(ColourGrid &grid, const std::vector<float> &bounds, int row) {
    // N bounds give N - 1 classes, class i spanning bounds[i-1]..bounds[i]. Fewer than two bounds
    // write nothing.
    const MapTexts texts;
    for (int i = 1; i < int(bounds.size()); ++i, ++row) {
        growTo(grid, row);
        texts.write(grid, row, i, bounds[std::size_t(i - 1)], bounds[std::size_t(i)]);
    }
}

// Besides returning the first class row, this resizes the grid and may rewrite LegScaleFactor.
int firstClassRow(ColourGrid &grid) { return AdjustforScaleFactor(grid) ? 2 : 1; }

QString userPatternFor(float minimum, float maximum) { return NumberFormatFor(double(maximum) - double(minimum)); }

}  // namespace

// Traced for 120: the first limit, 50, fails and the limit 500 holds, so the answer is 100.
// 4999999 reaches the sixth step and gives 1000000.
double DetermineScale(double value) {
    double limit = 50, scale = 10;
    for (int step = 0; step < 6; ++step, limit *= 10, scale *= 10)
        if (value < limit) return scale;
    // The answer 0 prints as "0", which AdjustforScaleFactor treats as no scale.
    ErrorMessage(GetText(kTextScaleTooLarge));
    return 0;
}

bool AdjustforScaleFactor(ColourGrid &grid) {
    const int n = ColorTableNumColors;
    double value = 0;
    // When LegScaleFactor is not a number it is left as it is, and no scale row is added.
    if (textToDouble(LegScaleFactor, value) != NumberError::None) {
        grid.setRows(n + 1);
        return false;
    }
    QString p = QStringLiteral("0");
    // Worked example: LegScaleFactor "250" with DataValueMax 1000 gives DetermineScale 100, so p
    // is "100". A value under 2 or above the maximum keeps p at "0".
    if (float(value) <= DataValueMax && value >= 2) p = QString::number(DetermineScale(value), 'f', 0);
    if (p == u"0") {
        LegScaleFactor.clear();
        grid.setRows(n + 1);
        return false;
    }
    grid.setRows(n + 2);
    grid.GridSetText(1, kColumnNumber, RowNumberText(1));
    grid.GridSetText(1, kColumnFrom, QStringLiteral("0"));
    grid.GridSetText(1, kColumnTo, QStringLiteral("0"));
    // The legend is an apostrophe followed by p without its first character, so "100" gives "'00".
    grid.GridSetText(1, kColumnLegend, u'\'' + p.mid(1));
    LegScaleFactor = p;
    return true;
}

RangeRefusal RangesImagesIntervals(ColourGrid &grid, const Histogram &counts, int n) {
    if (n < 1 || n > kMostImageClasses) return RangeRefusal::ClassCount;
    // These are the lowest and highest grey values that have any count.
    int first = 255, last = 0;
    for (int c = 0; c < 256; ++c)
        if (counts[std::size_t(c)] > 0) {
            first = std::min(first, c);
            last = std::max(last, c);
        }
    grid.setRows(n + 1);
    // The grid has N + 1 rows here, so the width is (last - first) / N. With first 10, last 210
    // and N 4 the width is 50, giving 10–60, 60–110, 110–160 and 160–210. Each upper bound is
    // reused as the next lower bound.
    const float width = float(last - first) / float(grid.rows() - 1);
    float lower = float(first);
    const QString pattern = QStringLiteral("##0");
    for (int row = 1; row <= grid.rows() - 1; ++row) {
        const float upper = lower + width;
        writeClassRow(grid,
                      row,
                      QString::number(cint(lower)),
                      QString::number(cint(upper)),
                      FormatNumber(lower, pattern) + kTo + FormatNumber(upper, pattern));
        lower = upper;
    }
    return RangeRefusal::None;
}

RangeRefusal RangesImagesQuantiles(ColourGrid &grid, const Histogram &counts, int n) {
    if (n < 1 || n > kMostImageClasses) return RangeRefusal::ClassCount;
    int first = 255, last = 0;
    qint64 total = 0;
    for (int c = 0; c < 256; ++c) {
        total += counts[std::size_t(c)];
        if (counts[std::size_t(c)] > 0) {
            first = std::min(first, c);
            last = std::max(last, c);
        }
    }
    // This check comes before the grid is resized, so an overflowing histogram leaves the grid
    // untouched.
    if (total > std::numeric_limits<qint32>::max()) throw EditorError("Overflow");
    grid.setRows(n + 1);
    // Integer division: a total of 1000 over 3 classes gives a target of 333. When the total is
    // below N the target is 0, and every grey value from first to last then closes its own class.
    const qint64 target = total / n;
    int lower = first, row = 1;
    qint64 sum = 0;
    auto close = [&](int to) {
        writeClassRow(
            grid,
            row,
            QString::number(lower),
            QString::number(to),
            QString::number(lower) + kTo + QString::number(to) + QStringLiteral(" (") + QString::number(sum) + u')');
        ++row;
    };
    for (int c = first; c <= last; ++c) {
        sum += counts[std::size_t(c)];
        // A class closes once its running count reaches the target. The sum then restarts at 0, so
        // the overshoot is not carried into the next class.
        if (sum >= target) {
            // More than N classes can close, so rows are added as needed.
            growTo(grid, row);
            close(c);
            lower = c + 1;
            sum = 0;
        }
    }
    // When fewer than N classes closed, any remaining count becomes a last class ending at last.
    // The grid is then cut to the rows written. When N or more closed, a remaining count is not
    // written.
    if (row <= grid.rows() - 1) {
        if (sum > 0) close(last);
        grid.setRows(row);
    }
    return RangeRefusal::None;
}

void RangesImagesValues(ColourGrid &grid, const Histogram &counts) {
    int row = 0;
    for (int v = 0; v < 256; ++v) {
        // Each grey value with a positive count gets its own row, with From equal to To and the
        // count in its legend.
        const qint32 count = counts[std::size_t(v)];
        if (count <= 0) continue;
        if (++row > kMostImageClasses) return;
        growTo(grid, row);
        writeClassRow(grid,
                      row,
                      QString::number(v),
                      QString::number(v),
                      u' ' + QString::number(v) + QStringLiteral(" (") + QString::number(count) + u')');
    }
}

void RangesMapsIntervals(ColourGrid &grid) {
    const int n = ColorTableNumColors;
    const int j = firstClassRow(grid);
    const MapTexts texts;
    // The width is accumulated in float, so the last upper bound can differ slightly from
    // DataValueMax. Rows j to j + N - 1 are exactly those sized by AdjustforScaleFactor. Example:
    // 0..100 with N 4 gives classes 0–25, 25–50, 50–75 and 75–100.
    const float width = (DataValueMax - DataValueMin) / float(n);
    float v = DataValueMin;
    for (int i = 1; i <= n; ++i) {
        const float from = v;
        v = v + width;
        texts.write(grid, j + i - 1, i, from, v);
    }
}

RangeRefusal RangesMapsLogLinear(ColourGrid &grid) {
    if (DataValueMin < 0 || DataValueMax <= 0) return RangeRefusal::LogarithmRange;
    const int n = ColorTableNumColors;
    const int j = firstClassRow(grid);
    // A minimum of 0 spaces the exponents from 10^0, while the first bound stays 0.
    const double lo = DataValueMin != 0 ? std::log10(double(DataValueMin)) : 0.0;
    const double hi = std::log10(double(DataValueMax));
    const double step = (hi - lo) / n;
    std::vector<float> bounds(std::size_t(n) + 1);
    bounds[0] = DataValueMin;
    // The bounds are evenly spaced in log10. Example: 1..1000 with N 3 gives a step of 1 and
    // bounds 1, 10, 100 and 1000. The first and last bounds are the exact range ends.
    double e = lo + step;
    for (int k = 2; k <= n; ++k) {
        bounds[std::size_t(k - 1)] = float(std::pow(10.0, e));
        e += step;
    }
    bounds[std::size_t(n)] = DataValueMax;
    FillRowsWithRange(grid, bounds, j);
    return RangeRefusal::None;
}

RangeRefusal RangesMapsPercentiles(ColourGrid &grid, const QList<float> &loaded) {
    const int n = ColorTableNumColors;
    QList<float> values = loaded;
    SortArray(values);
    // lo is the first sorted value not below DataValueMin and hi the last not above DataValueMax,
    // so m counts the values in range.
    qsizetype lo = 0;
    while (lo < values.size() && values[lo] < DataValueMin) ++lo;
    qsizetype hi = values.size() - 1;
    while (hi >= 0 && values[hi] > DataValueMax) --hi;
    const qsizetype m = hi - lo + 1;
    const double step = double(m) / n;
    // The first interior bound takes the value at offset floor(step + 0.5)
    // from lo; an offset of 0 would read before the values in range.
    if (n >= 2 && std::floor(float(step) + 0.5) < 1) return RangeRefusal::TooFewValues;
    const int j = firstClassRow(grid);
    std::vector<float> bounds(std::size_t(n) + 1);
    bounds[0] = DataValueMin;
    bounds[std::size_t(n)] = DataValueMax;
    float p = float(step);
    for (int k = 2; k <= n; ++k) {
        // Interior bound k takes the value at rounded offset (k - 1) · step from lo, capped at the
        // last value. Example: m 100 with N 4 gives step 25 and reads values[lo+24], values[lo+49]
        // and values[lo+74].
        const qsizetype o = qsizetype(std::floor(p + 0.5));
        const qsizetype index = std::min(lo - 1 + o, values.size() - 1);
        bounds[std::size_t(k - 1)] = values[index];
        p = float(p + step);
    }
    FillRowsWithRange(grid, bounds, j);
    return RangeRefusal::None;
}

void RangesMapsValues(ColourGrid &grid, const QList<float> &loaded) {
    std::vector<float> distinct;
    for (float v : loaded)
        if (std::find(distinct.begin(), distinct.end(), v) == distinct.end()) distinct.push_back(v);
    std::sort(distinct.begin(), distinct.end());
    int row = 0;
    auto write = [&grid](int r, float v) {
        const QString text = singleToText(v);
        grid.GridSetText(r, kColumnNumber, RowNumberText(r));
        grid.GridSetText(r, kColumnFrom, text);
        grid.GridSetText(r, kColumnTo, text);
        grid.GridSetText(r, kColumnLegend, text);
    };
    // Rows start at 1 whether or not a scale row exists, because this method never calls
    // firstClassRow.
    for (float v : distinct) {
        if (++row > kMostImageClasses) return;
        growTo(grid, row);
        write(row, v);
    }
    if (distinct.empty()) return;
    // Rows past the distinct values that the grid already had are filled with the largest value.
    // This line is not reached when the 255-row cap stops the loop.
    for (int r = int(distinct.size()) + 1; r <= grid.rows() - 1; ++r) write(r, distinct.back());
}

void RangesUserIntervals(ColourGrid &grid, float minimum, float maximum, float interval) {
    const QString pattern = userPatternFor(minimum, maximum);
    float v = minimum;
    int row = 0;
    // The last class is clipped to maximum. For example, 0..10 with interval 4 gives 0–4, 4–8 and
    // 8–10.
    while (v < maximum) {
        if (++row > kMostUserClasses) return;
        growTo(grid, row);
        const QString from = FormatNumber(v, pattern);
        v = v + interval;
        if (v > maximum) v = maximum;
        const QString to = FormatNumber(v, pattern);
        writeClassRow(grid, row, from, to, from + kTo + to);
    }
}

void RangesUserValues(ColourGrid &grid, float minimum, float maximum, float interval) {
    const QString pattern = userPatternFor(minimum, maximum);
    float v = minimum;
    int row = 0;
    // The maximum is included when it is hit: 0..10 with interval 5 gives three rows, 0, 5 and 10.
    // Float accumulation can step past it.
    while (v <= maximum) {
        if (++row > kMostUserClasses) return;
        growTo(grid, row);
        const QString text = FormatNumber(v, pattern);
        writeClassRow(grid, row, text, text, text);
        v = v + interval;
    }
}

void ClearRanges(ColourGrid &grid) {
    // Starts after the header row and leaves the number and colour cells untouched.
    for (int row = 1; row < grid.rows(); ++row) {
        grid.GridSetText(row, kColumnFrom, QStringLiteral("0"));
        grid.GridSetText(row, kColumnTo, QStringLiteral("0"));
        grid.GridSetText(row, kColumnLegend, QString());
    }
}

}  // namespace colour
