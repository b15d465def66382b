/*
 * Keeps the grid as a list of rows, each a QStringList of exactly cols_ entries. setSize and
 * ensureSize hold every row at that width and the grid at 2 by 2 or more, so rows 0 and 1 and
 * columns 0 and 1 always exist. Edits go through the bounds-checked setCell or the menu
 * operations, which return the cell the window should move to. load and save translate between
 * cells_ and the comma-separated file, and lastPath_ remembers the last path taken for the
 * window's file dialog.
 */
#include "list_grid.h"

#include "core/error_reporter.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/whole_file.h"

#include <algorithm>

namespace {

constexpr qint16 kTextCommaInCell = 9148;  // "A cell holds a comma: "

constexpr qint16 kTextNoListFileName = 8492;  // "No list file name"

// load splits on a bare comma and trims each field, so the blank written after each comma
// disappears on reading.
const QString kSeparator = QStringLiteral(", ");

bool holdsComma(const QString &text) { return text.contains(u','); }

}  // namespace

ListGrid::ListGrid() { reset(QString()); }

QString ListGrid::columnLetter(int c) {
    // For example 3 gives "C", while 0 and 27 give "".
    if (c < 1 || c > 26) return QString();
    return QString(QChar(u'A' + (c - 1)));
}

QString ListGrid::cell(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= cols_) return QString();
    return cells_[row][col];
}

bool ListGrid::setCell(int row, int col, const QString &text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= cols_ || holdsComma(text)) return false;
    cells_[row][col] = text;
    return true;
}

void ListGrid::setSize(int rows, int cols) {
    rows = std::max(rows, 2);
    cols = std::max(cols, 2);
    while (rowCount() > rows) cells_.removeLast();
    for (QStringList &line : cells_) {
        while (line.size() > cols) line.removeLast();
        while (line.size() < cols) line.append(QString());
    }
    cols_ = cols;
    while (rowCount() < rows) cells_.append(QStringList(QList<QString>(cols_)));
}

// Only grows the grid; passing 0 keeps the current count.
void ListGrid::ensureSize(int rows, int cols) { setSize(std::max(rows, rowCount()), std::max(cols, cols_)); }

void ListGrid::clear() {
    cells_.clear();
    // With no rows and cols_ at 0, setSize builds a 2 by 2 grid of empty cells.
    cols_ = 0;
    setSize(2, 2);
}

void ListGrid::reset(const QString &corner) {
    clear();
    cells_[0][0] = corner;
    cells_[0][1] = QStringLiteral("A");
    cells_[1][0] = QStringLiteral("1");
}

void ListGrid::newList(int rows, int cols) {
    clear();
    setSize(rows + 1, cols + 1);
    cells_[0][0] = QStringLiteral("Files");
    // Columns past 26 get an empty name from columnLetter.
    for (int c = 1; c < cols_; ++c) cells_[0][c] = columnLetter(c);
    for (int r = 1; r < rowCount(); ++r) cells_[r][0] = QString::number(r);
}

bool ListGrid::load(const QString &path, const QString &corner, QString *error) {
    reset(corner);
    TextFileIn file;
    if (!file.open(path)) {
        if (error) *error = file.errorString();
        return false;
    }
    QString line;
    int n = 0;
    // n counts only non-empty lines. The header that reset() made stays in row 0, so a plain file
    // "a.tif" and "b.tif" fills rows 1 and 2, labelled "1" and "2", in column 1.
    while (file.readLine(line)) {
        if (line.trimmed().isEmpty()) continue;
        ++n;
        if (!line.contains(u',')) {
            ensureSize(n + 1, 0);
            cells_[n][0] = QString::number(n);
            cells_[n][1] = line.trimmed();
            lastPath_ = cells_[n][1];
            continue;
        }
        // A comma line fills row n - 1, so the first such line becomes the header row. After a
        // plain first line, a comma line read second overwrites row 1.
        const QStringList fields = line.split(u',');
        // A line with more fields widens every row. One with fewer fields leaves the rest of its
        // row as it was.
        ensureSize(n, int(fields.size()));
        for (int c = 0; c < fields.size(); ++c) {
            cells_[n - 1][c] = fields[c].trimmed();
            // Header fields and labels never become lastPath_.
            if (n > 1 && c > 0) lastPath_ = cells_[n - 1][c];
        }
    }
    return true;
}

bool ListGrid::save(const QString &path, QString *error) const {
    QByteArray bytes;
    for (const QStringList &line : cells_) {
        // Every cell is checked for a comma before the name is. Empty trailing cells are still
        // written, so each line has cols_ fields.
        for (const QString &text : line)
            if (holdsComma(text)) {
                if (error) *error = GetTextOr(kTextCommaInCell, "A cell holds a comma: ") + text;
                return false;
            }
        bytes += line.join(kSeparator).toUtf8() + "\r\n";
    }
    if (path.isEmpty()) {
        if (error) *error = GetTextOr(kTextNoListFileName, "No list file name");
        return false;
    }
    // A list a film or graph window shows is what the builder edits.
    return SaveFileWhole(path, bytes, error, {.writes = {QStringLiteral("ListName"), QStringLiteral("FilmName")}});
}

void ListGrid::insertRow(int at) { cells_.insert(at, QStringList(QList<QString>(cols_))); }

void ListGrid::removeRow(int at) { cells_.removeAt(at); }

GridCell ListGrid::addRows(const GridSelection &selection) {
    const int count = selection.bottom - selection.top + 1;
    // Rows go in after the selection's bottom, one per selected row. On a 4-row grid with rows 1
    // to 2 selected, rows 3 and 4 are inserted, labelled " 5" and " 6", and (4,1) is returned.
    int at = std::min(selection.bottom + 1, rowCount());
    int last = at;
    for (int k = 0; k < count; ++k, ++at) {
        insertRow(at);
        cells_[at][0] = u' ' + QString::number(rowCount());
        last = at;
    }
    return {last, 1};
}

GridCell ListGrid::removeRows(const GridSelection &selection) {
    // The loop runs from the bottom up and never reaches the header. Removal stops once 2 rows
    // remain, so a grid with a single list row keeps it.
    for (int r = std::min(selection.bottom, rowCount() - 1); r >= std::max(selection.top, 1); --r)
        if (rowCount() > 2) removeRow(r);
    return {std::max(selection.top - 1, 1), 1};
}

std::optional<GridCell> ListGrid::addCols(const GridSelection &selection, GridCell current) {
    if (selection.left < 1 || selection.right < 1) return std::nullopt;
    const int count = selection.right - selection.left + 1;
    const int oldCols = cols_;
    // With 3 columns and column 2 selected, one column is appended at index 3 and named "C". With
    // 4 columns and column 1 selected, columns 2 and 3 move to 3 and 4, and column 2 is emptied
    // and named "B".
    if (selection.right >= oldCols - 1) {
        setSize(rowCount(), oldCols + count);
        for (int c = oldCols; c < cols_; ++c) cells_[0][c] = columnLetter(c);
        return GridCell{current.row, oldCols};
    }
    setSize(rowCount(), oldCols + count);
    for (QStringList &line : cells_) {
        for (int c = oldCols - 1; c > selection.right; --c) line[c + count] = line[c];
        for (int c = selection.right + 1; c <= selection.right + count; ++c) line[c].clear();
    }
    // Only a column that a move left behind takes a name; a new one that no
    // move reached keeps an empty header.
    for (int c = selection.right + 1; c <= selection.right + count && c < oldCols; ++c) cells_[0][c] = columnLetter(c);
    return current;
}

GridCell ListGrid::removeCols(const GridSelection &selection, GridCell current) {
    for (int c = std::min(selection.right, cols_ - 1); c >= std::max(selection.left, 1); --c) {
        // Stops at 2 columns; the returned cell is clamped into what remains.
        if (cols_ <= 2) break;
        for (QStringList &line : cells_) line.removeAt(c);
        --cols_;
    }
    return {std::min(current.row, rowCount() - 1), std::min(current.col, cols_ - 1)};
}

bool ListGrid::addFiles(const QStringList &paths, int row, int col, QString *refused) {
    for (const QString &path : paths)
        if (holdsComma(path)) {
            if (refused) *refused = path;
            return false;
        }
    row = std::max(row, 1);
    // The column is clamped to a path column. Rows past the end are appended one at a time with
    // plain numbers, so 3 paths from row 2 of a 3-row grid add rows 3 and 4.
    col = std::clamp(col, 1, cols_ - 1);
    for (const QString &path : paths) {
        if (row >= rowCount()) {
            ensureSize(row + 1, 0);
            cells_[row][0] = QString::number(row);
        }
        cells_[row][col] = path;
        lastPath_ = path;
        ++row;
    }
    return true;
}

void ListGrid::clearCells(const GridSelection &selection) {
    // Clamped to path cells, so names are never cleared.
    for (int r = std::max(selection.top, 1); r <= std::min(selection.bottom, rowCount() - 1); ++r)
        for (int c = std::max(selection.left, 1); c <= std::min(selection.right, cols_ - 1); ++c) cells_[r][c].clear();
}
