/*
 * Shows a ListGrid in a QTableWidget and edits one cell at a time through a QLineEdit laid over
 * the table's viewport. Every menu action changes grid_ first, then refresh() rebuilds the table
 * items from it, then moveTo() selects a cell; the selection signal reaches cellSelected(), which
 * places the editor there. Typing flows the other way: txtEditChanged() writes grid_ and updates
 * that one item. ListChoice carries the list name from ShowListBuilder into the constructor and
 * back out of done(). changed_ drives the save question that File > Open and closing ask through
 * EditCheck().
 */
#include "form_list.h"

#include "commands/close_question.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Set by ShowListBuilder before the form is built, read by the constructor, and overwritten by
// done() with fileName_ once the close goes ahead.
QString ListChoice;

namespace {

// These two and kTextCannotWriteList are read through GetTextOr with an English fallback; the
// other ids go through GetText.
constexpr qint16 kTextCommaInList = 9146;     // "A list file cannot hold a comma inside a name or path: "
constexpr qint16 kTextCannotOpenList = 9147;  // "Unable to open list file %1"

constexpr qint16 kTextWindow = 7406;           // "List Builder - [new] "
constexpr qint16 kTextCaption = 7416;          // "List Builder - "
constexpr qint16 kTextFiles = 7607;            // "Files"
constexpr qint16 kTextStopNames = 6906;        // "&Stop Editing Names"
constexpr qint16 kTextEditNames = 6905;        // "&Edit"
constexpr qint16 kTextRowsPrompt = 8020;       // "Enter number of filename rows"
constexpr qint16 kTextNewTitle = 8021;         // "New Filenames List"
constexpr qint16 kTextColsPrompt = 8022;       // "Enter number of columns"
constexpr qint16 kTextSaveChanges = 8240;      // "Save changes?"
constexpr qint16 kTextChanged = 8260;          // "LIST HAS CHANGED"
constexpr qint16 kTextAddFiles = 8830;         // "Select one or more files to add to list"
constexpr qint16 kTextOpenList = 8831;         // "Open List File"
constexpr qint16 kTextSaveAs = 8832;           // "Save List File As..."
constexpr qint16 kTextCannotWriteList = 8488;  // "Unable to write list file %1"

// The type of the list files, offered first by the list's own file dialogs.
const QString kListFilter = QStringLiteral("List (*.lst)|*.lst");
// The pattern of those dialogs for a list that has no name yet.
const QString kListPattern = QStringLiteral("*.lst");

// Palette of the in-place editor, and the background of the header row and label column, which
// keep it even while their names are being edited.
const QColor kEditorBackground(255, 255, 192);
const QColor kEditorText(255, 0, 0);
const QColor kFixedBackground(224, 224, 224);

// Shared by the cell editor and Files > Add, so both warn about a refused comma with the same
// text.
QString commaRefused(const QString &text) {
    return GetTextOr(kTextCommaInList, "A list file cannot hold a comma inside a name or path: ") + text;
}

// A count from an input box's answer, rounded to a whole number (halves to
// the even neighbour); 0 for a text that is not a number or a count beyond
// 16 bits.
int wholeNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 0;
    // For example "12.5" gives 12, "40000" gives 0, and "-3" stays -3, which mnuFileNew turns away
    // with its <= 0 test.
    const double rounded = std::nearbyint(value);
    return rounded > 32767 ? 0 : int(rounded);
}

// A bound input seam answers instead of the dialog. Cancel gives nullopt, while OK with an empty
// box gives an empty string, so callers can tell the two apart.
std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) {
    if (listBuilderSeams->input) return listBuilderSeams->input(prompt, title, defaultText);
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

// A name whose save has nowhere to go: empty, or a pattern.
bool noFileName(const QString &name) { return name.trimmed().isEmpty() || name.contains(u'*') || name.contains(u'?'); }

// Where Files > Add starts: beside the list (also one that is not there yet,
// or a pattern), else in the working folder.
QString startingFolder(const QString &list) {
    if (!list.trimmed().isEmpty()) {
        // A relative name is resolved against the working folder. A folder that does not exist
        // falls through to the working folder.
        const QString folder = QFileInfo(list).absolutePath();
        if (QFileInfo(folder).isDir()) return folder;
    }
    return QDir::currentPath();
}

// A list's own file dialog, on the list's name or on list files.
bool chooseListFile(QString &name, int action, const QString &title) {
    // name is passed in and out; callers copy it into fileName_ only when this returns true.
    if (name.trimmed().isEmpty()) name = kListPattern;
    return GetFileName(name, action, title, kListFilter);
}

}  // namespace

FormList::FormList(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormList"));
    setSizeGripEnabled(true);
    resize(5880 / 15, 3375 / 15);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("GridList"));
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // The table's own editors stay off; every cell edit goes through txtEdit_.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(table_);
    // As a child of the viewport, the editor takes visualItemRect() coordinates directly, so it
    // lands exactly over the cell.
    txtEdit_ = new QLineEdit(table_->viewport());
    txtEdit_->setObjectName(QStringLiteral("txtEdit"));
    QPalette colours = txtEdit_->palette();
    colours.setColor(QPalette::Base, kEditorBackground);
    colours.setColor(QPalette::Text, kEditorText);
    txtEdit_->setPalette(colours);
    txtEdit_->setFrame(false);
    txtEdit_->hide();
    // Lets eventFilter turn Return, Enter, Up, Down and Tab into cell moves.
    txtEdit_->installEventFilter(this);
    // textEdited, unlike textChanged, is not emitted by setText(), so TextBoxMove and the comma
    // rollback in txtEditChanged do not re-enter it.
    connect(txtEdit_, &QLineEdit::textEdited, this, &FormList::txtEditChanged);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &FormList::cellSelected);
    // Scrolling moves the cells away from the editor.
    for (QScrollBar *scroll : {table_->horizontalScrollBar(), table_->verticalScrollBar()})
        connect(scroll, &QScrollBar::valueChanged, this, &FormList::hideEditor);
    buildMenus();

    try {
        // A settings failure is ignored and the window keeps its default size.
        LoadFormSettings(*this);
    } catch (const std::exception &) {}
    setWindowTitle(GetText(kTextWindow));
    grid_.reset(QString());
    // fileName_ takes the name even when no such file exists, so the first Save writes there. The
    // list is loaded only when the name is a real file and not a pattern.
    lastDirectory_ = startingFolder(ListChoice);
    fileName_ = ListChoice;
    changed_ = false;
    refresh();
    if (!fileName_.trimmed().isEmpty() && !noFileName(fileName_) && QFileInfo(fileName_).isFile()) ListLoad(fileName_);
}

void FormList::buildMenus() {
    // Relies on the constructor having set a QMenuBar as the layout's menu bar, so this must run
    // after that.
    auto *bar = static_cast<QMenuBar *>(layout()->menuBar());
    // Returns the action so that the three items whose text or enabled state change later can be
    // kept in save_, rowsEdit_ and colsEdit_.
    auto item = [this](QMenu *menu, qint16 id, void (FormList::*slot)()) {
        QAction *action = menu->addAction(GetText(id));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *file = bar->addMenu(GetText(6700));
    item(file, 6705, &FormList::mnuFileNew);
    item(file, 6710, &FormList::mnuFileOpen);
    file->addSeparator();
    save_ = item(file, 6715, &FormList::mnuFileSave);
    item(file, 6720, &FormList::mnuFileSaveAs);
    file->addSeparator();
    // Exit rejects the dialog, which goes through done(), so the save question is still asked.
    connect(file->addAction(GetText(6725)), &QAction::triggered, this, &QDialog::reject);
    connect(file, &QMenu::aboutToShow, this, [this] {
        hideEditor();
        // Recomputed each time the menu opens, so Save is offered only while the grid holds
        // unsaved changes.
        save_->setEnabled(changed_);
    });
    QMenu *rows = bar->addMenu(GetText(6800));
    rowsEdit_ = item(rows, 6805, &FormList::mnuRowsEdit);
    item(rows, 6810, &FormList::mnuRowsAdd);
    item(rows, 6815, &FormList::mnuRowsRemove);
    QMenu *cols = bar->addMenu(GetText(6900));
    colsEdit_ = item(cols, kTextEditNames, &FormList::mnuColsEdit);
    item(cols, 6910, &FormList::mnuColsAdd);
    item(cols, 6915, &FormList::mnuColsRemove);
    QMenu *files = bar->addMenu(GetText(7000));
    item(files, 7005, &FormList::FilesAdd);
    item(files, 7010, &FormList::ClearSelectedCells);
    for (QMenu *menu : {rows, cols, files}) connect(menu, &QMenu::aboutToShow, this, &FormList::hideEditor);
    QAction *help = bar->addAction(GetText(7100));
    connect(help, &QAction::triggered, this, [this] {
        hideEditor();
        // The F1 press is posted, so it is handled after the menu closes, by whatever answers F1
        // for this window.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    });
}

// ---------------------------------------------------------------------------
// The grid on the screen

void FormList::setItemFlags() {
    for (int r = 0; r < table_->rowCount(); ++r)
        for (int c = 0; c < table_->columnCount(); ++c) {
            QTableWidgetItem *item = table_->item(r, c);
            // Row 0 is fixed unless column names are being edited, and column 0 unless row names
            // are. The corner (0,0) becomes selectable only when both modes are on. Fixed cells
            // are enabled but not selectable, and TextBoxMove refuses them.
            const bool fixed = (r == 0 && !editingCols_) || (c == 0 && !editingRows_);
            item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(r == 0 || c == 0 ? QBrush(kFixedBackground) : QBrush());
        }
}

void FormList::refresh() {
    // While the table is rebuilt, filling_ makes cellSelected ignore the selection signals that
    // resizing and setText fire. The rollback restores it on return.
    const QScopedValueRollback filling(filling_, true);
    // Shrinking deletes the items beyond the new size; growing leaves null items, which the loop
    // creates.
    table_->setRowCount(grid_.rowCount());
    table_->setColumnCount(grid_.colCount());
    for (int r = 0; r < grid_.rowCount(); ++r)
        for (int c = 0; c < grid_.colCount(); ++c) {
            QTableWidgetItem *item = table_->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                table_->setItem(r, c, item);
            }
            item->setText(grid_.cell(r, c));
        }
    setItemFlags();
    for (int c = 0; c < grid_.colCount(); ++c) AdjustColWidth(c);
}

void FormList::AdjustColWidth(int col) {
    // Widths only ever grow: the result is the wider of the current width and the widest text plus
    // a blank and 8 pixels. A column keeps its width after its text gets shorter.
    const QFontMetrics metrics(table_->font());
    int width = table_->columnWidth(col);
    for (int r = 0; r < grid_.rowCount(); ++r)
        width = std::max(width, metrics.horizontalAdvance(grid_.cell(r, col) + u' ') + 8);
    if (width > table_->columnWidth(col)) table_->setColumnWidth(col, width);
}

void FormList::ListCaption(const QString &path) {
    // QFileInfo::baseName drops the folder and everything from the first dot on, so
    // "/lists/run.v2.lst" shows as "run".
    setWindowTitle(ShownCaption(GetText(kTextCaption), QFileInfo(path).baseName()));
}

void FormList::GridClear() {
    grid_.clear();
    // Marks the list changed and shows the [new] caption; mnuFileNew clears changed_ again after
    // filling the fresh grid.
    changed_ = true;
    setWindowTitle(GetText(kTextWindow));
    refresh();
}

void FormList::UpdatePath(const QString &path) {
    // An empty path keeps the previous folder and extension.
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    lastDirectory_ = info.path();
    const QString suffix = info.suffix();
    // For "/data/a.tif" the folder becomes "/data" and the extension ".tif". Only the last suffix
    // is used, so "x.tar.gz" gives ".gz".
    lastExtension_ = suffix.isEmpty() ? QString() : u'.' + suffix;
}

// The grid takes the focus back before the editor goes: a focused widget
// that is hidden hands the focus along the tab chain, and the grid would
// take that as a Tab and move its current cell away from the one the user
// chose.
void FormList::hideEditor() {
    if (txtEdit_->hasFocus()) table_->setFocus(Qt::OtherFocusReason);
    txtEdit_->hide();
}

// ---------------------------------------------------------------------------
// Selection and the in-place editor

void FormList::Select(const GridSelection &s) {
    table_->clearSelection();
    // NoUpdate moves the current cell without touching the selection. The range then puts the
    // selection's top left at the current cell.
    table_->setCurrentCell(s.top, s.left, QItemSelectionModel::NoUpdate);
    table_->setRangeSelected(QTableWidgetSelectionRange(s.top, s.left, s.bottom, s.right), true);
    // The signals fired by clearSelection and setRangeSelected may have seen the state midway.
    // This last call places the editor from the final current cell and range.
    cellSelected();
}

GridSelection FormList::Selection() const {
    // Only the first range is used. With no range, the current cell alone counts as the selection.
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    const GridCell current = Current();
    if (ranges.isEmpty()) return {current.row, current.col, current.row, current.col};
    const QTableWidgetSelectionRange &r = ranges.first();
    return {r.topRow(), r.leftColumn(), r.bottomRow(), r.rightColumn()};
}

// With no current cell Qt reports -1; the clamp turns that into (0,0).
GridCell FormList::Current() const { return {std::max(table_->currentRow(), 0), std::max(table_->currentColumn(), 0)}; }

void FormList::moveTo(int row, int col) {
    // Safe to clamp because the grid always has at least 2 rows and 2 columns, so each range is
    // non-empty.
    row = std::clamp(row, 0, grid_.rowCount() - 1);
    col = std::clamp(col, 0, grid_.colCount() - 1);
    Select({row, col, row, col});
}

void FormList::cellSelected() {
    if (filling_) return;
    const GridSelection s = Selection();
    // A single cell opens the editor on it. A larger selection hides the editor so that the range
    // can be used by Remove or Clear.
    if (s.top == s.bottom && s.left == s.right && table_->selectedRanges().size() <= 1)
        TextBoxMove(s.top, s.left);
    else
        hideEditor();
}

void FormList::TextBoxMove(int row, int col) {
    hideEditor();
    const QTableWidgetItem *item = table_->item(row, col);
    // hideEditor has already run, so a missing or fixed cell is left with no editor.
    if (item == nullptr || !(item->flags() & Qt::ItemIsSelectable)) return;
    txtEdit_->setGeometry(table_->visualItemRect(item));
    txtEdit_->setText(grid_.cell(row, col));
    // Selecting all the text means the first key typed replaces the cell's text.
    txtEdit_->selectAll();
    txtEdit_->show();
    txtEdit_->setFocus();
}

void FormList::txtEditChanged(const QString &text) {
    // The editor always sits on the current cell, so Current() is the cell being edited.
    const GridCell at = Current();
    // Unchanged text leaves changed_ as it is.
    if (text == grid_.cell(at.row, at.col)) return;
    if (!grid_.setCell(at.row, at.col, text)) {
        // The comma would split the cell into two fields of the file.
        txtEdit_->setText(grid_.cell(at.row, at.col));
        ShowMessage(GetText(kTextWindow).trimmed(), commaRefused(text), MessageIcon::Warning);
        return;
    }
    // Only this item and its column width are updated, not the whole table.
    table_->item(at.row, at.col)->setText(text);
    AdjustColWidth(at.col);
    // Keeps the editor as wide as its column after the column has grown.
    txtEdit_->resize(table_->columnWidth(at.col), txtEdit_->height());
    changed_ = true;
}

bool FormList::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtEdit_ && event->type() == QEvent::KeyPress) {
        const GridCell at = Current();
        switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                // Down stops at the last row and Up stops at row 1, so Up never reaches the
                // header. Tab stops at the last column. For example, Up at row 1 reselects the
                // same cell.
                moveTo(std::min(at.row + 1, grid_.rowCount() - 1), at.col);
                // Returning true swallows the key, so neither the line edit nor the focus chain
                // sees it.
                return true;
            case Qt::Key_Up:
                moveTo(std::max(at.row - 1, 1), at.col);
                return true;
            case Qt::Key_Tab:
                moveTo(at.row, std::min(at.col + 1, grid_.colCount() - 1));
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Files

bool FormList::ListLoad(const QString &path) {
    QString error;
    // On failure the grid stays as load() reset it, and it counts as changed, so leaving asks
    // about saving. The caption is left as it was.
    if (!grid_.load(path, GetText(kTextFiles), &error)) {
        ErrorMessage(
            WithReason(GetTextOr(kTextCannotOpenList, "Unable to open list file %1").arg(ShownName(path)), error),
            QStringLiteral("Routines.FileOpen"));
        changed_ = true;
        refresh();
        return false;
    }
    // Files > Add then starts in the folder of the last path read, with its extension.
    UpdatePath(grid_.lastPath());
    refresh();
    ListCaption(path);
    changed_ = false;
    return true;
}

bool FormList::ListSave(const QString &path) {
    QString error;
    // On failure the caption and changed_ are left as they were.
    if (!grid_.save(path, &error)) {
        ErrorMessage(
            WithReason(GetTextOr(kTextCannotWriteList, "Unable to write list file %1").arg(ShownName(path)), error),
            QStringLiteral("FormList.ListSave"));
        return false;
    }
    ListCaption(path);
    changed_ = false;
    return true;
}

bool FormList::saveWithDialog(const QString &title) {
    QString name = fileName_;
    if (!chooseListFile(name, kFileDialogSave, title)) return false;
    // fileName_ takes the chosen name even if the save then fails, so a later Save goes to that
    // name.
    fileName_ = name;
    return ListSave(fileName_);
}

bool FormList::EditCheck() {
    if (!changed_) return true;
    // Yes saves through the save dialog: a save not made keeps the list
    // builder open as edited.
    if (!veldra::commands::CloseAfterQuestion({.text = GetText(kTextSaveChanges),
                                               .title = GetText(kTextChanged),
                                               .routine = QStringLiteral("FormList.EditCheck")},
                                              [this] { return saveWithDialog(QStringLiteral("SAVE LIST FILE")); }))
        return false;
    // When CloseAfterQuestion lets things go ahead, changed_ is cleared even if no save was made.
    // A later check therefore does not ask again.
    changed_ = false;
    return true;
}

void FormList::mnuFileNew() {
    try {
        const auto rows = inputBox(GetText(kTextRowsPrompt), GetText(kTextNewTitle), QStringLiteral("12"));
        // A cancel or a count that is not positive returns before GridClear, leaving the current
        // grid untouched.
        if (!rows || wholeNumber(*rows) <= 0) return;
        const auto cols = inputBox(GetText(kTextColsPrompt), GetText(kTextNewTitle), QStringLiteral("1"));
        if (!cols || wholeNumber(*cols) <= 0) return;
        GridClear();
        // For example, answers "12" and "1" make a grid of 13 rows by 2 columns: the header row
        // and label column plus 12 paths.
        grid_.newList(wholeNumber(*rows), wholeNumber(*cols));
        refresh();
        // GridClear set changed_; a fresh list counts as unchanged until it is edited.
        changed_ = false;
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormList.mnuFileNew.Click"));
    }
}

void FormList::mnuFileOpen() {
    // A backed-out question or a failed save keeps the current list, and no dialog is shown.
    if (!EditCheck()) return;
    QString name = fileName_;
    if (!chooseListFile(name, kFileDialogOpen, GetText(kTextOpenList))) return;
    fileName_ = name;
    ListLoad(fileName_);
}

void FormList::mnuFileSave() {
    // A list without a usable name is saved under one the user chooses.
    if (noFileName(fileName_))
        mnuFileSaveAs();
    else
        ListSave(fileName_);
}

void FormList::mnuFileSaveAs() { saveWithDialog(GetText(kTextSaveAs)); }

// ---------------------------------------------------------------------------
// Rows, columns and cells

void FormList::mnuRowsEdit() {
    // The editor goes first because the cell under it may be about to become fixed.
    hideEditor();
    editingRows_ = !editingRows_;
    rowsEdit_->setText(GetText(editingRows_ ? kTextStopNames : kTextEditNames));
    setItemFlags();
}

void FormList::mnuColsEdit() {
    hideEditor();
    editingCols_ = !editingCols_;
    colsEdit_->setText(GetText(editingCols_ ? kTextStopNames : kTextEditNames));
    setItemFlags();
}

void FormList::mnuRowsAdd() {
    hideEditor();
    const GridCell go = grid_.addRows(Selection());
    // refresh() must come before moveTo(), because the new rows must exist in the table before
    // they can be selected.
    refresh();
    moveTo(go.row, go.col);
    changed_ = true;
}

void FormList::mnuRowsRemove() {
    hideEditor();
    const GridCell go = grid_.removeRows(Selection());
    refresh();
    moveTo(go.row, go.col);
    changed_ = true;
}

void FormList::mnuColsAdd() {
    hideEditor();
    const auto go = grid_.addCols(Selection(), Current());
    // Nothing is added when the selection touches the label column, and changed_ stays as it was.
    if (!go) return;
    refresh();
    moveTo(go->row, go->col);
    changed_ = true;
}

void FormList::mnuColsRemove() {
    hideEditor();
    const GridCell go = grid_.removeCols(Selection(), Current());
    refresh();
    moveTo(go.row, go.col);
    changed_ = true;
}

void FormList::FilesAdd() {
    hideEditor();
    try {
        const GridSelection s = Selection();
        const GridCell current = Current();
        // The first file goes to the selection's top row and the current column, each at least 1.
        // A selection starting on the header row at column 2 therefore fills from (1,2).
        const int row = std::max(s.top, 1);
        const int col = std::max(current.col, 1);

        FileDialogRequest request;
        request.action = kFileDialogOpen;
        request.title = GetText(kTextAddFiles);
        request.initialDirectory = lastDirectory_;
        // For example "*.tif" after a .tif was last taken, or "*.*" before any.
        request.fileName = u'*' + (lastExtension_.isEmpty() ? QStringLiteral(".*") : lastExtension_);
        request.filters = FileDialogFilters(FileTypeFilter);
        std::optional<QStringList> chosen;
        if (listBuilderSeams->addFiles) {
            chosen = listBuilderSeams->addFiles(request);
        } else {
            const QStringList files = QFileDialog::getOpenFileNames(
                this, request.title, request.initialDirectory, request.filters.join(";;"));
            // An empty list, as a cancel gives, leaves chosen unset.
            if (!files.isEmpty()) chosen = files;
        }
        if (!chosen || chosen->isEmpty()) return;
        QString refused;
        // Every path is checked for a comma before any is written, so a refused batch adds
        // nothing.
        if (!grid_.addFiles(*chosen, row, col, &refused)) {
            ShowMessage(GetText(kTextWindow).trimmed(), commaRefused(refused), MessageIcon::Warning);
            return;
        }
        UpdatePath(grid_.lastPath());
        refresh();
        // Lands on the first added cell.
        moveTo(row, col);
        changed_ = true;
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QStringLiteral("FormList.FilesAdd"));
    }
}

void FormList::ClearSelectedCells() {
    hideEditor();
    // clearCells never touches the header row or the label column.
    grid_.clearCells(Selection());
    refresh();
    changed_ = true;
}

// ---------------------------------------------------------------------------
// Closing

void FormList::done(int result) {
    // closed_ makes the question and the settings save run once, even if done() is called again.
    if (!closed_) {
        // Escape at the question keeps the list builder open as edited.
        if (!EditCheck()) return;
        closed_ = true;
        // The list's name is handed back even when nothing was saved, so the caller gets the name
        // it gave or the last one chosen.
        ListChoice = fileName_;
        try {
            SaveFormSettings(*this);
        } catch (const std::exception &) {}
    }
    QDialog::done(result);
}

QString ShowListBuilder(const QString &listFile, QWidget *parent) {
    // Must be set before the form is constructed, since the constructor reads it.
    ListChoice = listFile;
    FormList form(parent);
    form.exec();
    return ListChoice;
}
