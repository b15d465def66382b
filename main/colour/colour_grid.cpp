/*
 * Keeps the editor's grid as a vector of eight-text rows beside a parallel vector of swatches,
 * with the current cell and the selection held as plain row and column indices. Row writes go
 * through GridSetRow or setZeroRow. These move the current cell to the row's swatch column,
 * because SetColor paints the swatch of the current row. The Rows operations therefore save the
 * current cell first and restore it afterwards. Reads outside the grid come back empty, while
 * writes and row checks outside it throw EditorError.
 */
#include "colour/colour_grid.h"

#include "core/numbers.h"
#include "display/colour_schemes.h"

#include <algorithm>
#include <cmath>

namespace colour {

namespace {

const QString kZero = QStringLiteral("0");

// A colour value as SetColor takes it: a whole-text number rounded to 16 bits.
qint16 colourValue(const QString &text) {
    double value = 0;
    // Text that textToDouble rejects, or a value too large for roundToInteger16, becomes an
    // EditorError carrying numberErrorText's wording, so callers report the grid's own message.
    NumberError error = textToDouble(text, value);
    qint16 result = 0;
    if (error == NumberError::None) error = roundToInteger16(value, result);
    if (error != NumberError::None) throw EditorError(numberErrorText(error).toStdString());
    return result;
}

}  // namespace

// Row 3 gives " 3"; renumber(false) writes plain numbers without the blank.
QString RowNumberText(int row) { return u' ' + QString::number(row); }

int ColourComponentOf(const QString &text) {
    const double rounded = roundHalfEven(leadingNumber(text));
    // "2.5" rounds to 2, and "300" rounds to 300, which the clamp lowers to 255; a rounded value
    // that is not finite is taken as 0 before clamping.
    return int(ClampColourComponent(std::isfinite(rounded) ? rounded : 0.0));
}

ColourGrid::ColourGrid() { setRows(2); }

void ColourGrid::setRows(int rows) {
    // At least the header row survives, and shrinking pulls the current row and both selection
    // ends back inside the grid; the column indices are left as they are.
    rows = std::max(rows, 1);
    cells_.resize(std::size_t(rows));
    swatches_.resize(std::size_t(rows));
    row_ = std::min(row_, rows - 1);
    selRow1_ = std::min(selRow1_, rows - 1);
    selRow2_ = std::min(selRow2_, rows - 1);
}

void ColourGrid::checkRow(int row) const {
    if (row < 0 || row >= rows()) throw EditorError("Subscript out of range");
}

QString ColourGrid::text(int row, int column) const {
    // Reads are lenient: a row or column outside the grid yields an empty text, whereas
    // setCellText throws for the same indices.
    if (row < 0 || row >= rows() || column < 0 || column >= kGridColumns) return {};
    return cells_[std::size_t(row)][std::size_t(column)];
}

void ColourGrid::setCellText(int row, int column, const QString &value) {
    checkRow(row);
    if (column < 0 || column >= kGridColumns) throw EditorError("Subscript out of range");
    cells_[std::size_t(row)][std::size_t(column)] = value;
}

const Swatch &ColourGrid::swatch(int row) const {
    // Rows outside the grid share one static unpainted swatch, so a caller always gets a valid
    // reference.
    static const Swatch none;
    return row >= 0 && row < rows() ? swatches_[std::size_t(row)] : none;
}

void ColourGrid::setCurrent(int row, int column) {
    checkRow(row);
    row_ = row;
    // The row must exist, but a column outside 0..7 is clamped rather than refused.
    column_ = std::clamp(column, 0, kGridColumns - 1);
}

void ColourGrid::select(int row1, int column1, int row2, int column2) {
    const int last = rows() - 1;
    selRow1_ = std::clamp(row1, 0, last);
    selRow2_ = std::clamp(row2, 0, last);
    selColumn1_ = std::clamp(column1, 0, kGridColumns - 1);
    selColumn2_ = std::clamp(column2, 0, kGridColumns - 1);
}

void ColourGrid::GridSetText(int row, int column, const QString &value) {
    setCurrent(row, column);
    setCellText(row, column, value);
}

void ColourGrid::GridSetRow(int row, const QString &from, const QString &to, const QString &red, const QString &green,
                            const QString &blue, const QString &legend) {
    checkRow(row);
    auto &cells = cells_[std::size_t(row)];
    cells[kColumnNumber] = RowNumberText(row);
    cells[kColumnFrom] = from;
    cells[kColumnTo] = to;
    cells[kColumnRed] = red;
    cells[kColumnGreen] = green;
    cells[kColumnBlue] = blue;
    cells[kColumnLegend] = legend;
    // The swatch column must be current before SetColor, which paints swatches_ at row_; if
    // SetColor then throws, the texts written above stay in the row.
    setCurrent(row, kColumnSwatch);
    SetColor(red, green, blue);
}

void ColourGrid::setZeroRow(int row) { GridSetRow(row, kZero, kZero, kZero, kZero, kZero, QString()); }

GridRowTexts ColourGrid::GridGetRow(int row) const {
    checkRow(row);
    const auto &cells = cells_[std::size_t(row)];
    return {cells[kColumnFrom],
            cells[kColumnTo],
            cells[kColumnRed],
            cells[kColumnGreen],
            cells[kColumnBlue],
            cells[kColumnLegend]};
}

void ColourGrid::SetColor(const QString &red, const QString &green, const QString &blue) {
    const qint16 r = colourValue(red), g = colourValue(green), b = colourValue(blue);
    // column_ changes only after all three conversions succeed, so a throw leaves the current cell
    // and every swatch untouched.
    column_ = kColumnSwatch;
    // Values outside 0..255 read from a file paint as the nearest component.
    swatches_[std::size_t(row_)] = {
        true, ClampColourComponent<int>(r), ClampColourComponent<int>(g), ClampColourComponent<int>(b), false};
}

void ColourGrid::UpdateColor(int row) {
    checkRow(row);
    // The colour comes from the cells of the current row, row_; `row` only receives the painted
    // swatch and the X.
    const auto &cells = cells_[std::size_t(row_)];
    swatches_[std::size_t(row)] = {true,
                                   ColourComponentOf(cells[kColumnRed]),
                                   ColourComponentOf(cells[kColumnGreen]),
                                   ColourComponentOf(cells[kColumnBlue]),
                                   true};
    cells_[std::size_t(row)][kColumnSwatch] = QStringLiteral("X");
}

void ColourGrid::renumber(bool leadingBlank) {
    for (int r = 1; r < rows(); ++r)
        cells_[std::size_t(r)][kColumnNumber] = leadingBlank ? RowNumberText(r) : QString::number(r);
}

void ColourGrid::insertSelectedRows() {
    // Row 0 is never inserted before. With rows 2..4 selected, three zero rows go in at 2, 3 and
    // 4, pushing the old row 2 down to row 5. Each setZeroRow moves the current cell, hence
    // keepRow and keepColumn.
    const int first = std::max(selStartRow(), 1), last = selEndRow();
    const int keepRow = row_, keepColumn = column_;
    for (int k = first; k <= last; ++k) {
        cells_.insert(cells_.begin() + k, std::array<QString, kGridColumns>{});
        swatches_.insert(swatches_.begin() + k, Swatch{});
        setZeroRow(k);
    }
    renumber(true);
    setCurrent(std::min(keepRow, rows() - 1), keepColumn);
}

void ColourGrid::removeSelectedRows() {
    const int first = std::max(selStartRow(), 1), last = selEndRow();
    const int keepRow = row_, keepColumn = column_;
    // A selection of only the header row gives first > last, so nothing is erased, yet the rows
    // are still renumbered without the blank.
    if (first <= last) {
        cells_.erase(cells_.begin() + first, cells_.begin() + last + 1);
        swatches_.erase(swatches_.begin() + first, swatches_.begin() + last + 1);
    }
    renumber(false);
    // Re-applying the row count pulls the current row and the selection ends inside the shortened
    // grid before the saved cell is restored; the selection then collapses to that single cell.
    setRows(rows());
    setCurrent(std::min(keepRow, rows() - 1), keepColumn);
    select(row_, column_, row_, column_);
}

void ColourGrid::appendZeroRows(int count) {
    // With 3 rows and count 2, rows 3 and 4 are added and zeroed, and the current cell ends on row
    // 4's swatch.
    const int first = rows();
    setRows(first + count);
    for (int r = first; r < rows(); ++r) setZeroRow(r);
}

void ColourGrid::clearSelectedRows() {
    // The header row is skipped even when it is selected.
    for (int r = std::max(selStartRow(), 1); r <= selEndRow(); ++r) setZeroRow(r);
}

}  // namespace colour
