/*
 * Shows a ColourTableEditor's grid in a QTableWidget. Grid row r is table row r-1, because grid
 * row 0 holds the header captions. Menu commands pass through the editor's command gate into run,
 * which copies the widget selection into the grid, hides the cell editor, runs the command under
 * the hourglass and redraws the whole table from the grid. A floating line edit and scroll bar
 * over the viewport edit one cell. Typed text goes straight into the grid and the bar follows it;
 * the placing_ and refreshing_ flags stop the two signals from feeding back into each other.
 * instance_ keeps the window to a single one.
 */
#include "colour/form_editor.h"

#include "colour/editor_widgets.h"
#include "commands/close_question.h"
#include "commands/form_opts.h"
#include "commands/user_command.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace colour {

// A QPointer empties itself when the window is deleted, so instance() returns null once a closed
// window is gone.
QPointer<FormEditor> FormEditor::instance_;

namespace {

constexpr int kHelpColourTableEditor = 7100;
constexpr qint16 kTextHeaderFrom = 7600;

// This relies on the Red, Green and Blue column constants being consecutive.
bool isColourColumn(int column) { return column >= kColumnRed && column <= kColumnBlue; }

// What the user starts in the editor goes through the gate as a command of
// the editor's own record (commands/user_command.h): refused while another
// command runs.
bool startInEditor(const std::function<void()> &act) {
    // Returns false when the gate refuses the command, and act does not run then.
    return StartUserCommand(CommandCall{.record = FindCommand(CommandId::OptionsEditColorTable)}, act);
}

}  // namespace

FormEditor *FormEditor::instance() { return instance_.data(); }

FormEditor::FormEditor(QWidget *parent) : QDialog(parent) {
    instance_ = this;
    setObjectName(QStringLiteral("FormEditor"));
    // Closing deletes the window, which also empties instance_.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    menuBar = new QMenuBar(this);
    GridMain = new QTableWidget(this);
    GridMain->setObjectName(QStringLiteral("GridMain"));
    GridMain->setColumnCount(kGridColumns);
    GridMain->verticalHeader()->hide();
    // The table never edits in place; all cell edits go through txtEdit, which TextBoxMove places.
    GridMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only contiguous selections are allowed, but takeSelection still merges several ranges into
    // their bounding box.
    GridMain->setSelectionMode(QAbstractItemView::ContiguousSelection);
    GridMain->setTabKeyNavigation(true);
    // The filter on the table turns Return, Enter, F2 and printable keys into opening the cell
    // editor; see eventFilter.
    GridMain->installEventFilter(this);
    // The Legend column fills what the viewport leaves: at the first show
    // the viewport gets its size after the window's own resize.
    GridMain->viewport()->installEventFilter(this);
    // Only the swatch column gets the delegate, so its painted colour stays visible while the row
    // is selected.
    GridMain->setItemDelegateForColumn(kColumnSwatch, new SwatchDelegate(GridMain));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(GridMain);

    // The cell editor and its bar are children of the viewport, because visualRect gives cell
    // rectangles in viewport coordinates.
    txtEdit = new QLineEdit(GridMain->viewport());
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->installEventFilter(this);
    txtEdit->hide();
    vscrEdit = new QScrollBar(Qt::Vertical, GridMain->viewport());
    vscrEdit->setObjectName(QStringLiteral("vscrEdit"));
    // The range matches the 0..255 limit that editorTextChanged enforces. The inverted appearance
    // puts 255 at the top of the bar.
    vscrEdit->setRange(0, 255);
    vscrEdit->setInvertedAppearance(true);
    vscrEdit->setInvertedControls(false);
    // With no focus, dragging the bar leaves the keyboard in txtEdit.
    vscrEdit->setFocusPolicy(Qt::NoFocus);
    vscrEdit->hide();

    connect(GridMain, &QTableWidget::cellClicked, this, &FormEditor::cellClicked);
    connect(txtEdit, &QLineEdit::textChanged, this, &FormEditor::editorTextChanged);
    // textEdited fires only on typing, not on setText, so programmatic text changes do not mark
    // the table changed here.
    connect(txtEdit, &QLineEdit::textEdited, this, [this] { editor.changed = true; });
    connect(vscrEdit, &QScrollBar::valueChanged, this, &FormEditor::scrollBarChanged);

    try {
        // The header captions of columns 1 to 7 in the user's language.
        for (int column = kColumnFrom; column <= kColumnLegend; ++column)
            editor.grid.setCellText(0, column, GetText(qint16(kTextHeaderFrom + column - 1)));
        QStringList labels;
        for (int column = 0; column < kGridColumns; ++column) labels << editor.grid.text(0, column);
        GridMain->setHorizontalHeaderLabels(labels);
        buildMenus();
        const QFontMetrics metrics(font());
        // Widths follow the font: five X's plus 8 pixels for each number and colour column.
        const int narrow = metrics.horizontalAdvance(QStringLiteral("XXXXX")) + 8;
        GridMain->setColumnWidth(kColumnNumber, metrics.horizontalAdvance(QStringLiteral("XXX")) + 8);
        for (int column = kColumnFrom; column <= kColumnSwatch; ++column) GridMain->setColumnWidth(column, narrow);
        GridMain->setColumnWidth(kColumnLegend, metrics.horizontalAdvance(QStringLiteral("XXXXXXXXXX")) + 8);
    } catch (const std::exception &e) {
        // A failure here is reported, and the window still opens with whatever was set up.
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormEditor.FormLoad"));
    }
    resize(640, 380);
    // Stored settings are loaded after the default size, so saved geometry wins over 640 by 380.
    LoadFormSettings(*this);
    refresh();
    GridMain->setFocus();
}

FormEditor::~FormEditor() = default;

void FormEditor::buildMenus() {
    // Every action made here runs through run, so each menu command gets the selection taken, the
    // busy pointer, a redraw and the focus back.
    auto item = [this](QMenu *menu, const char *name, qint16 caption, std::function<void()> command) {
        QAction *action = menu->addAction(GetText(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        return action;
    };
    auto named = [](QMenu *m, const char *name) {
        m->setObjectName(QLatin1String(name));
        return m;
    };
    auto menu = [this, named](const char *name, qint16 caption) {
        return named(menuBar->addMenu(GetText(caption)), name);
    };
    auto submenu = [named](QMenu *parent, const char *name, qint16 caption) {
        return named(parent->addMenu(GetText(caption)), name);
    };
    // Opening a menu hides the cell editor.
    auto hidesEditor = [this](QMenu *m) { connect(m, &QMenu::aboutToShow, this, [this] { TextBoxMove(0, 0); }); };
    // The menu lambdas capture this reference to the member editor, which lives as long as the
    // window that owns the actions.
    ColourTableEditor &e = editor;

    QMenu *file = menu("mnuFile", 6000);
    hidesEditor(file);
    item(file, "mnuFileNew", 6005, [&e] { e.fileNew(); });
    item(file, "mnuFileOpen", 6010, [&e] { e.fileOpen(); });
    file->addSeparator();
    item(file, "mnuFileSave", 6015, [&e] { e.fileSave(); });
    item(file, "mnuFileSaveAs", 6020, [&e] { e.fileSaveAs(); });
    file->addSeparator();
    QAction *exit = file->addAction(GetText(1085));
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    // Exit bypasses run and goes through close, so closeEvent takes the selection and asks about
    // saving.
    connect(exit, &QAction::triggered, this, [this] { startInEditor([this] { close(); }); });

    QMenu *rows = menu("mnuRows", 6100);
    hidesEditor(rows);
    item(rows, "mnuRowsInsert", 6105, [&e] { e.rowsInsert(); });
    item(rows, "mnuRowsAppend", 6110, [&e] { e.rowsAppend(); });
    item(rows, "mnuRowsRemove", 6115, [&e] { e.rowsRemove(); });
    item(rows, "mnuRowsDefine", 6120, [&e] { e.rowsDefine(); });
    item(rows, "mnuRowsClear", 6125, [&e] { e.rowsClear(); });

    QMenu *ranges = menu("mnuRanges", 6200);
    hidesEditor(ranges);
    // range and ramp are used only while the menus are built; each stored command captures the
    // editor reference and the method or scheme by value.
    auto range = [&](QMenu *m, const char *name, qint16 caption, RangeMethod method) {
        item(m, name, caption, [&e, method] { e.ranges(method); });
    };
    QMenu *images = submenu(ranges, "mnuRangesImages", 6205);
    range(images, "mnuRangesImagesIntervals", 6206, RangeMethod::ImagesIntervals);
    range(images, "mnuRangesImagesQuantiles", 6207, RangeMethod::ImagesQuantiles);
    range(images, "mnuRangesImagesValues", 6208, RangeMethod::ImagesValues);
    QMenu *maps = submenu(ranges, "mnuRangesMaps", 6210);
    range(maps, "mnuRangesMapsIntervals", 6211, RangeMethod::MapsIntervals);
    range(maps, "mnuRangesMapsValues", 6212, RangeMethod::MapsValues);
    range(maps, "mnuRangesMapsPercentiles", 6213, RangeMethod::MapsPercentiles);
    range(maps, "mnuRangesMapsQuartiles", 6214, RangeMethod::MapsQuartiles);
    range(maps, "mnuRangesMapsLogLinear", 6216, RangeMethod::MapsLogarithmic);
    QMenu *user = submenu(ranges, "mnuRangesUser", 6220);
    range(user, "mnuRangesUserIntervals", 6221, RangeMethod::UserIntervals);
    range(user, "mnuRangesUserValues", 6222, RangeMethod::UserValues);
    item(ranges, "mnuRangesClear", 6225, [&e] { e.rangesClear(); });

    QMenu *colours = menu("mnuColors", 6300);
    hidesEditor(colours);
    auto ramp = [&](const char *name, qint16 caption, ColourScheme scheme) {
        item(colours, name, caption, [&e, scheme] { e.colours(scheme); });
    };
    ramp("mnuColorsBlackToWhite", 6305, ColourScheme::BlackToWhite);
    ramp("mnuColorsWhiteToBlack", 6310, ColourScheme::WhiteToBlack);
    ramp("mnuColorsRedToGreen", 6315, ColourScheme::RedToGreen);
    ramp("mnuColorsRedToBlue", 6320, ColourScheme::RedToBlue);
    ramp("mnuColorsRedAndBlue", 6325, ColourScheme::RedAndBlue);
    ramp("mnuColorsBrightRedAndBlue", 6330, ColourScheme::BrightRedAndBlue);
    ramp("mnuColorsBluetoGreentoRed", 6345, ColourScheme::BlueToGreenToRed);
    ramp("mnuColorsMixedPalette", 6335, ColourScheme::MixedPalette);
    item(colours, "mnuColorsClear", 6340, [&e] { e.coloursClear(); });

    QMenu *help = menu("mnuHelp", 6400);
    QAction *contents = help->addAction(GetText(6400));
    contents->setObjectName(QStringLiteral("mnuHelpContents"));
    // Help passes the gate but not run, so the grid is neither read nor redrawn. Nothing happens
    // when no help handler is bound.
    connect(contents, &QAction::triggered, this, [] {
        startInEditor([] {
            if (veldra::commands::optionsHelpHandler) veldra::commands::optionsHelpHandler(kHelpColourTableEditor);
        });
    });
}

// Copies the widget's current cell and selection into the grid, adding one to each table row to
// get the grid row.
void FormEditor::takeSelection() {
    ColourGrid &grid = editor.grid;
    const int current = GridMain->currentRow() + 1;
    const int column = std::max(GridMain->currentColumn(), 0);
    // The current cell moves only when it maps to a class row (1 to rows()-1). A missing current
    // column (-1) becomes column 0.
    if (current >= 1 && current < grid.rows()) grid.setCurrent(current, column);
    const QList<QTableWidgetSelectionRange> ranges = GridMain->selectedRanges();
    if (ranges.isEmpty()) {
        // With no selection, the grid selects just its current cell.
        grid.select(grid.row(), grid.column(), grid.row(), grid.column());
        return;
    }
    int top = ranges[0].topRow(), bottom = ranges[0].bottomRow();
    int left = ranges[0].leftColumn(), right = ranges[0].rightColumn();
    for (const auto &r : ranges) {
        top = std::min(top, r.topRow());
        bottom = std::max(bottom, r.bottomRow());
        left = std::min(left, r.leftColumn());
        right = std::max(right, r.rightColumn());
    }
    // Several ranges collapse to their bounding box: table rows 0-1 and 4-4 in columns 1-2 give
    // grid select(1, 1, 5, 2).
    grid.select(top + 1, left, bottom + 1, right);
}

void FormEditor::run(const std::function<void()> &command) {
    startInEditor([&] {
        takeSelection();
        TextBoxMove(0, 0);
        {
            // The busy pointer's scope ends before the redraw, and its destructor restores the
            // cursor even when the command throws.
            BusyPointer busy;
            command();
        }
        refresh();
        takeFocus();
    });
}

void FormEditor::takeFocus() {
    // After a menu or a dialog the window and its grid have the keyboard
    // again, also where no window manager hands it back.
    activateWindow();
    GridMain->setFocus();
}

void FormEditor::refresh() {
    // Redrawing sets cell texts, so editorTextChanged and scrollBarChanged ignore their signals
    // while this flag is set.
    refreshing_ = true;
    const ColourGrid &grid = editor.grid;
    setWindowTitle(editor.title());
    // Grid row 0 holds the header, so the table has one row fewer than the grid.
    const int classRows = grid.rows() - 1;
    if (GridMain->rowCount() != classRows) GridMain->setRowCount(classRows);
    for (int row = 1; row <= classRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            QTableWidgetItem *cell = GridMain->item(row - 1, column);
            // Items are created once per cell and then reused; they can be selected but not
            // edited.
            if (cell == nullptr) {
                cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                GridMain->setItem(row - 1, column, cell);
            }
            if (column == kColumnSwatch) {
                const Swatch &s = grid.swatch(row);
                cell->setText(s.marked ? QStringLiteral("X") : QString());
                cell->setTextAlignment(Qt::AlignCenter);
                if (s.painted) {
                    const QColor colour(s.red, s.green, s.blue);
                    cell->setBackground(colour);
                    // The text contrasts with the swatch by HSL lightness: navy (0,0,128) has
                    // lightness 64, so its X is drawn white.
                    cell->setForeground(colour.lightness() < 128 ? Qt::white : Qt::black);
                } else {
                    // An unpainted swatch goes back to the default background.
                    cell->setBackground(QBrush());
                    cell->setForeground(Qt::black);
                }
            } else {
                cell->setText(grid.text(row, column));
                cell->setForeground(Qt::black);
            }
        }
    }
    // The legend column is refitted after every redraw.
    fitLegendColumn();
    refreshing_ = false;
}

// TextBoxMove(0, 0) is the hide call used throughout, since row 0 never places the editor.
void FormEditor::TextBoxMove(int row, int column) {
    try {
        const ColourGrid &grid = editor.grid;
        const bool place =
            grid.singleCellSelected() && row != 0 && column != 0 && grid.column() != kColumnSwatch && row < grid.rows();
        txtEdit->hide();
        vscrEdit->hide();
        if (!place) return;
        const QRect cell = GridMain->visualRect(GridMain->model()->index(row - 1, column));
        txtEdit->setGeometry(cell);
        placing_ = true;
        // setText fires textChanged while the box is still hidden. placing_ lets editorTextChanged
        // accept it, so the scroll bar takes the cell's value without scrollBarChanged writing
        // back.
        txtEdit->setText(grid.text(grid.row(), grid.column()));
        txtEdit->selectAll();
        txtEdit->show();
        txtEdit->setFocus();
        if (column >= kColumnFrom && column <= kColumnBlue) {
            // Only From through Blue get the bar. It is two thirds of the cell height wide, at
            // least 12: a 24-pixel cell gives a 16-pixel bar, and the text box shrinks by that
            // width.
            const int width = std::max(12, cell.height() * 2 / 3);
            vscrEdit->setGeometry(cell.right() - width + 1, cell.top(), width, cell.height());
            txtEdit->setGeometry(cell.adjusted(0, 0, -width, 0));
            vscrEdit->show();
        }
        placing_ = false;
    } catch (const std::exception &e) {
        // The flag is cleared on failure too, so later signals are not held back.
        placing_ = false;
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormEditor.TextBoxMove"));
    }
}

void FormEditor::cellClicked(int tableRow, int tableColumn) {
    // A cell's editor or the colour picker of its swatch is the user's
    // command, held as the editor's while the picker shows.
    startInEditor([&] { cellChosen(tableRow, tableColumn); });
}

void FormEditor::cellChosen(int tableRow, int tableColumn) {
    ColourGrid &grid = editor.grid;
    // The row is converted to a grid row; clicks outside the class rows do nothing.
    const int row = tableRow + 1;
    if (row < 1 || row >= grid.rows()) return;
    grid.setCurrent(row, tableColumn);
    // setCurrent comes first, then takeSelection copies the widget's own current cell and
    // selection over it.
    takeSelection();
    if (tableColumn != kColumnSwatch) {
        TextBoxMove(row, tableColumn);
        return;
    }
    // A swatch click hides the editor and opens the colour picker. It is not a run command, so it
    // redraws and takes the focus itself.
    TextBoxMove(0, 0);
    editor.swatchClicked();
    refresh();
    takeFocus();
}

void FormEditor::moveTo(int row, int column) {
    // Takes grid coordinates and goes through cellClicked, so moving by key passes the gate like a
    // click.
    GridMain->setCurrentCell(row - 1, column);
    cellClicked(row - 1, column);
}

void FormEditor::editorTextChanged(const QString &typed) {
    // Signals are ignored during a redraw, and while the box is hidden unless TextBoxMove is
    // placing it.
    if (refreshing_ || (!txtEdit->isVisible() && !placing_)) return;
    try {
        ColourGrid &grid = editor.grid;
        const int row = grid.row(), column = grid.column();
        QString text = typed;
        const double number = leadingNumber(text);
        if (isColourColumn(column)) {
            // In colour columns the leading number is held to 0..255: "300" becomes "255". setText
            // then runs this handler again with the held text, which is what gets stored.
            if (number < 0) text = QStringLiteral("0");
            if (number > 255) text = QStringLiteral("255");
            if (text != typed) {
                txtEdit->setText(text);  // runs this again with the held value
                return;
            }
        }
        grid.setCellText(row, column, text);
        // Colour columns recompute the row's swatch from the new component.
        if (isColourColumn(column)) grid.UpdateColor(row);
        double whole = 0;
        // Other columns move the bar only when the whole text is a number from 0 to 255. For
        // example, "12.6" moves it to 13, and "1000" leaves it alone.
        const bool fits = textToDouble(text, whole) == NumberError::None && whole >= 0 && whole <= 255;
        if (isColourColumn(column) || fits) {
            const int value = int(roundHalfEven(isColourColumn(column) ? number : whole));
            if (vscrEdit->value() != value) {
                const bool wasPlacing = placing_;
                // The previous flag value is put back, because this can run while TextBoxMove
                // itself is placing the editor.
                placing_ = true;  // following the text is no edit of its own
                vscrEdit->setValue(value);
                placing_ = wasPlacing;
            }
        }
        // Every keystroke redraws the whole table from the grid.
        refresh();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormEditor.txtEdit_Change"));
    }
}

void FormEditor::scrollBarChanged(int value) {
    // Only the person moving the bar gets through. setText then writes the grid through
    // editorTextChanged, and the change is marked here because setText emits no textEdited.
    if (placing_ || refreshing_) return;
    try {
        txtEdit->setText(QString::number(value));
        editor.changed = true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormEditor.vscrEdit_Change"));
    }
}

bool FormEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == GridMain->viewport() && event->type() == QEvent::Resize) fitLegendColumn();
    // Only key presses are handled past this point.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const ColourGrid &grid = editor.grid;
    const int row = grid.row(), column = grid.column(), last = grid.rows() - 1;
    if (watched == txtEdit) {
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                // Return, Enter and Down move down one row in the same column and stop at the last
                // class row. The key is used up even at the edge.
                if (row < last) moveTo(row + 1, column);
                return true;
            case Qt::Key_Up:
                // Up stops at grid row 1.
                if (row >= 2) moveTo(row - 1, column);
                return true;
            case Qt::Key_Tab:
                // Tab moves one column right, up to Legend.
                if (column < kColumnLegend) moveTo(row, column + 1);
                return true;
            case Qt::Key_Escape:
                TextBoxMove(0, 0);
                GridMain->setFocus();
                return true;
            default:
                // Any other key goes on to the line edit.
                return false;
        }
    }
    if (watched == GridMain) {
        const int tableRow = GridMain->currentRow(), tableColumn = GridMain->currentColumn();
        // Keys with Ctrl or Alt, or with no current cell, keep the table's own handling.
        if (tableRow < 0 || tableColumn < 0 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2;
        const QString typed = key->text();
        // A printable key opens the editor on any column except the swatch. Return, Enter and F2
        // open on any column, and on a swatch they open the colour picker.
        const bool types = !typed.isEmpty() && typed.at(0).isPrint() && tableColumn != kColumnSwatch;
        if (!opens && !types) return false;
        GridMain->setCurrentCell(tableRow, tableColumn);
        cellClicked(tableRow, tableColumn);
        // When the editor did not open (for example, several cells selected), the typed key is
        // dropped but still used up.
        if (types && txtEdit->isVisible()) {
            // The first key typed on a cell replaces its text.
            txtEdit->setText(typed);
            editor.changed = true;
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FormEditor::fitLegendColumn() {
    int used = 0;
    // Adds up the widths of every column before Legend.
    for (int column = 0; column < kColumnLegend; ++column) used += GridMain->columnWidth(column);
    const int rest = GridMain->viewport()->width() - used;
    // Legend gets the rest of the viewport only when that is wider than one X. For example, a
    // 600-pixel viewport with 450 used gives Legend 150; otherwise its width stays as it was.
    if (rest > QFontMetrics(font()).horizontalAdvance(u'X')) GridMain->setColumnWidth(kColumnLegend, rest);
}

void FormEditor::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    fitLegendColumn();
}

void FormEditor::closeEvent(QCloseEvent *event) {
    // The selection is taken and the editor hidden first, so queryClose judges the grid as the
    // person left it.
    takeSelection();
    TextBoxMove(0, 0);
    if (!editor.queryClose()) {
        // A refused close redraws, keeps the window and brings it to the front.
        refresh();
        event->ignore();
        veldra::commands::BringToFront(*this);
        GridMain->setFocus();
        return;
    }
    SaveFormSettings(*this);
    event->accept();
    // done ends a modal exec with Accepted; closing then deletes the window.
    QDialog::done(QDialog::Accepted);
}

// Escape and other rejects go through close, so they face the same save question.
void FormEditor::reject() { close(); }

void OptionsEditColorTable() {
    if (FormEditor *open = FormEditor::instance()) {
        veldra::commands::BringToFront(*open);
        return;
    }
    // With no parent, the window is top-level and does not block its caller.
    auto *form = new FormEditor(nullptr);
    form->show();
}

void EditColourTableModal() {
    if (FormEditor *open = FormEditor::instance()) {
        veldra::commands::BringToFront(*open);
        return;
    }
    // exec blocks until the window closes; the window is deleted on close.
    auto *form = new FormEditor(QApplication::activeWindow());
    form->exec();
}

}  // namespace colour
