// The grid of the colour-table editor as cell texts: row 0 is the header,
// rows 1 to rows() - 1 are the classes; column 0 holds the row number, 1 to
// 5 From, To, Red, Green and Blue, 6 the colour swatch and 7 the legend.
// The grid also keeps the current cell, the selected rows and columns and
// the colour each swatch shows. The window draws what this holds; the Rows,
// Colors and Ranges menus and the file load and save work on it alone.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <stdexcept>
#include <vector>

namespace colour {

enum GridColumn {
    kColumnNumber = 0,
    kColumnFrom = 1,
    kColumnTo = 2,
    kColumnRed = 3,
    kColumnGreen = 4,
    kColumnBlue = 5,
    kColumnSwatch = 6,
    kColumnLegend = 7,
};
constexpr int kGridColumns = 8;

// A failure inside a grid operation, with the text to report.
class EditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the swatch cell of a row shows: nothing, or a colour (each component
// 0..255), with the letter "X" when UpdateColor painted it.
struct Swatch {
    bool painted = false;
    int red = 0;
    int green = 0;
    int blue = 0;
    bool marked = false;
};

// From, To, Red, Green, Blue and Legend of a class row.
using GridRowTexts = std::array<QString, 6>;

class ColourGrid {
public:
    // The header row and one class row with empty cells.
    ColourGrid();

    int rows() const { return int(cells_.size()); }
    // Cuts the grid or adds empty rows at its end; at least the header row.
    void setRows(int rows);

    // The text of a cell (empty outside the grid).
    QString text(int row, int column) const;
    // Sets a cell's text without touching the current cell.
    void setCellText(int row, int column, const QString &value);
    const Swatch &swatch(int row) const;

    // The current cell.
    int row() const { return row_; }
    int column() const { return column_; }
    void setCurrent(int row, int column);

    // The selection: first and last selected row and column, in either order
    // as the user dragged. selStartRow() <= selEndRow() always.
    void select(int row1, int column1, int row2, int column2);
    int selStartRow() const { return qMin(selRow1_, selRow2_); }
    int selEndRow() const { return qMax(selRow1_, selRow2_); }
    int selStartColumn() const { return qMin(selColumn1_, selColumn2_); }
    int selEndColumn() const { return qMax(selColumn1_, selColumn2_); }
    bool singleCellSelected() const { return selRow1_ == selRow2_ && selColumn1_ == selColumn2_; }

    // Makes (row, column) current and sets its text.
    void GridSetText(int row, int column, const QString &value);
    QString GridGetText(int row, int column) const { return text(row, column); }
    // Writes the row number (with its leading blank), the six texts and the
    // swatch (SetColor); the current cell ends at (row, 6).
    void GridSetRow(int row, const QString &from, const QString &to, const QString &red, const QString &green,
                    const QString &blue, const QString &legend);
    // The same with zeros and an empty legend.
    void setZeroRow(int row);
    GridRowTexts GridGetRow(int row) const;
    // Paints the swatch of the current row with the three values, each a
    // whole-text number rounded to a 16-bit integer (halves to even); the
    // current column becomes 6. Throws EditorError ("Type mismatch",
    // "Overflow") when a value is no such number; nothing changes then.
    void SetColor(const QString &red, const QString &green, const QString &blue);
    // Paints the swatch of `row` with the colour of the current row's Red,
    // Green and Blue cells (each the number at the start of the text, 0
    // without one, rounded half to even) and marks it "X"; the current cell
    // stays where it was.
    void UpdateColor(int row);

    // Inserts one zero row before each selected row (as many as are
    // selected), then renumbers with the leading blank.
    void insertSelectedRows();
    // Removes the selected class rows, then renumbers without the blank.
    void removeSelectedRows();
    // Adds `count` zero rows at the end.
    void appendZeroRows(int count);
    // Makes every selected class row a zero row.
    void clearSelectedRows();

    bool enabled = true;

private:
    void checkRow(int row) const;
    void renumber(bool leadingBlank);

    std::vector<std::array<QString, kGridColumns>> cells_;
    std::vector<Swatch> swatches_;
    int row_ = 0;
    int column_ = 0;
    int selRow1_ = 0, selRow2_ = 0, selColumn1_ = 0, selColumn2_ = 0;
};

// The text of a row number in column 0: a blank and the number.
QString RowNumberText(int row);

// The colour component a text stands for when painted: its leading number
// rounded half to even, 0 without one, kept within 0..255.
int ColourComponentOf(const QString &text);

}  // namespace colour
