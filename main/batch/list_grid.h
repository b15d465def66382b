// The grid of the list builder without its window: a header row of column
// names (row 0), a label column of row names (column 0) and one file path
// per other cell; at least 2 rows and 2 columns. It reads and writes list
// files: one path per line (plain form) or, in table form, the header line
// and one line per row, cells joined by ", ". A cell never holds a comma,
// which would shift every later field of its line.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A rectangle of cells, rows top..bottom and columns left..right.
struct GridSelection {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
};

struct GridCell {
    int row = 1;
    int col = 1;
};

class ListGrid {
public:
    ListGrid();

    int rowCount() const { return int(cells_.size()); }
    int colCount() const { return cols_; }
    QString cell(int row, int col) const;
    // False, changing nothing, for a text holding a comma or a cell outside
    // the grid.
    bool setCell(int row, int col, const QString &text);
    void setSize(int rows, int cols);

    // The fresh grid of the window: corner `corner`, column name "A", row
    // label "1", the path cell empty.
    void reset(const QString &corner);
    // 2 x 2 with every cell empty.
    void clear();
    // File > New: rows x cols paths, corner "Files", columns named by their
    // letters, rows by their numbers.
    void newList(int rows, int cols);

    // Reads a list file by the builder's rules, after reset(corner): a line
    // without a comma is a path that fills row n (label n, column 1); a line
    // with commas fills row n - 1 from the label column on; empty lines are
    // skipped. The path cells read become lastPath(). False with `error`
    // when the file cannot be read (the grid then stays reset).
    bool load(const QString &path, const QString &corner, QString *error);
    // Writes every row, header first, cells joined by ", ", lines ending in
    // CR LF; the file is written whole or not at all. False with `error`.
    bool save(const QString &path, QString *error) const;

    // Rows > Add: one empty row after the selection per selected row, each
    // labelled with the row count after its insertion and a leading blank;
    // the cell to go to afterwards (column 1 of the last new row).
    GridCell addRows(const GridSelection &selection);
    // Rows > Remove: the selected list rows, last first, while more than the
    // header row and one row remain; labels are not renumbered. The cell to
    // go to afterwards.
    GridCell removeRows(const GridSelection &selection);
    // Cols > Add: nothing unless the selection lies at column 1 or later. At
    // the last column: as many columns appended, named by their letters;
    // otherwise the columns right of the selection move right by as many
    // places, and each column they left is emptied and named by its letter.
    // The cell to go to afterwards; nothing when nothing was added.
    std::optional<GridCell> addCols(const GridSelection &selection, GridCell current);
    // Cols > Remove: the selected path columns, last first, while more than
    // the label column and one column remain; columns to the right move
    // left. The cell to go to afterwards.
    GridCell removeCols(const GridSelection &selection, GridCell current);
    // Files > Add: the paths into column `col` from row `row` on, rows
    // appended (labelled with their numbers) where the grid ends. Refused
    // (false, nothing added, `refused` set) when a path holds a comma.
    bool addFiles(const QStringList &paths, int row, int col, QString *refused);
    // Files > Remove: the selected path cells emptied (never a name).
    void clearCells(const GridSelection &selection);

    // The last file path that a load or an add took, "" before any.
    const QString &lastPath() const { return lastPath_; }

    // The name of column c by its position: "A" for 1 up to "Z" for 26,
    // empty beyond.
    static QString columnLetter(int c);

private:
    void insertRow(int at);
    void removeRow(int at);
    void ensureSize(int rows, int cols);

    QList<QStringList> cells_;
    int cols_ = 0;
    QString lastPath_;
};
