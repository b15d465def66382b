/*
 * Drives the colour-table editor window, which shows a grid of rows (number, From, To, colour
 * swatch, legend), a histogram with class borders, and a colour bar whose column borders can be
 * dragged. Every user action goes through startInEditor, so it is refused while another command
 * runs. Menu commands also pass through run, which copies the grid selection into the LutEditor
 * and runs the command under a busy pointer. Afterwards, afterCommand rebuilds the histogram and
 * bar when the editor sets rebuildDue, then refreshes the grid. Layout is designed in twips and
 * converted to pixels. ColourBar and HistogramBox paint in twips by scaling the painter, so their
 * widths, borders and reported mouse positions all share that unit.
 */
#include "colour/form_lut_editor.h"

#include "colour/colour_bar.h"
#include "colour/editor_widgets.h"
#include "commands/close_question.h"
#include "commands/form_opts.h"
#include "commands/user_command.h"
#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "dialogs/form_placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace colour {

namespace {

// A fixed 15 twips per pixel, whatever the screen resolution.
constexpr int kTwipsPerPixel = 15;
constexpr int kHelpContext = 7400;
// Grid columns are 0 for the row number, 1 for From, 2 for To, 3 for the swatch and 4 for the
// legend, matching the texts built in refresh.
constexpr int kSwatchColumn = 3;
constexpr int kLegendColumn = 4;
constexpr int kColumns = 5;
constexpr qint16 kTextHeaderFrom = 7600;
constexpr qint16 kTextHeaderTo = 7601;
constexpr qint16 kTextHeaderColour = 7605;
constexpr qint16 kTextHeaderLegend = 7606;
constexpr qint16 kTextFillLegend = 9131;    // "Fill Legend"
constexpr qint16 kTextCurrentValue = 9132;  // "Current Value"
constexpr qint16 kTextCheckInputs = 9133;   // "Check range validity of inputs"
constexpr qint16 kTextHelp = 7428;          // "&Help"
constexpr qint16 kTextClose = 1050;         // "&Close"

// What the user starts in the editor goes through the gate as a command of
// the editor's own record (commands/user_command.h): refused while another
// command runs.
bool startInEditor(const std::function<void()> &act) {
    // Returns false when the gate refuses; barReleased relies on this to undo a drag.
    return StartUserCommand(CommandCall{.record = FindCommand(CommandId::ToolsEditLUT)}, act);
}

// The designed geometry, in twips.
constexpr int kBodyWidth = 5730;
constexpr int kBodyHeight = 6300;
constexpr QRect kGridRect(0, 0, 5712, 2316);
constexpr QPoint kFunctionAt(36, 2412);
constexpr QPoint kCurrentCaptionAt(2304, 2412);
constexpr QPoint kCurrentValueAt(3672, 2412);
constexpr QRect kHistoRect(84, 2772, 5556, 2616);
constexpr QRect kErrorRect(84, 168, 5136, 264);
constexpr QRect kBarRect(84, 5376, 5556, 264);
constexpr QPoint kCheckAt(0, 5796);
constexpr QRect kHelpRect(3510, 5805, 1000, 360);
constexpr QRect kCloseRect(4620, 5796, 1000, 360);
// With a zero margin the bar spans the full kBarRect width, and that same width is passed to the
// readout and the drag evaluation.
constexpr int kBarMargin = 0;

const char *const kRangeNotice = "Cannot display color distribution (Errors found in ranges)";
const char *const kNoReadout = "---------";

// Rounds to the nearest pixel: 2316 twips give 154.4, which becomes 154, and 5730 twips give 382.
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
// No rounding here, so mouse positions keep their fractions in twips.
double twipsOf(double pixels) { return pixels * kTwipsPerPixel; }
QRect pixels(const QRect &r) { return QRect(px(r.x()), px(r.y()), px(r.width()), px(r.height())); }
QPoint pixels(const QPoint &p) { return QPoint(px(p.x()), px(p.y())); }

QColor colourOf(qint32 number) { return QColor(RedOf(number), GreenOf(number), BlueOf(number)); }

}  // namespace

// Empties both bars and borders, because SetSelectionGrid refills them from scratch before
// repainting.
void HistogramBox::clear() {
    bars.clear();
    borders.clear();
    update();
}

void HistogramBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Bars and borders are stored in twips, so scaling by 1/15 maps them to pixels; a pen width of
    // 15 twips therefore draws one-pixel lines.
    painter.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
    for (const QRectF &bar : bars) painter.fillRect(bar, barColour);
    painter.setPen(QPen(palette().color(QPalette::Dark), kTwipsPerPixel));
    for (int x : borders) painter.drawLine(QPointF(x, 1), QPointF(x, twipsOf(height())));
}

ColourBar::ColourBar(FormLUTeditor &form, QWidget *parent) : QWidget(parent), form_(form) { setMouseTracking(false); }

void ColourBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
    double x = 0;
    const double h = twipsOf(height());
    // Columns are laid left to right at their twip widths. Only as many columns are drawn as both
    // widths and colours hold.
    for (std::size_t c = 0; c < widths.size() && c < colours.size(); ++c) {
        painter.fillRect(QRectF(x, 0, widths[c], h), colours[c]);
        x += widths[c];
    }
}

void ColourBar::mousePressEvent(QMouseEvent *event) {
    const double x = twipsOf(event->position().x());
    // The press position is rounded to whole twips, half to even. It is kept as the reference for
    // the drag evaluation and for double-click class lookup.
    downX = int(roundHalfEven(x));
    mouseDown = true;
    // A press within a few pixels of a column's right border takes hold of it.
    dragged_ = -1;
    // Running right border of each column. The tolerance is 4 pixels, or 60 twips: with widths
    // 1000 and 2000, a press at 1040 takes column 0's border at 1000. The first column that
    // matches wins.
    double border = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        border += widths[c];
        if (std::fabs(border - x) <= 4 * kTwipsPerPixel) {
            dragged_ = int(c);
            break;
        }
    }
}

void ColourBar::mouseMoveEvent(QMouseEvent *event) {
    // Moves matter only between press and release.
    if (!mouseDown) return;
    const double x = twipsOf(event->position().x());
    // The readout follows the pointer during any drag, even when no border is held.
    form_.showReadout(x);
    if (dragged_ < 0) return;
    double left = 0;
    for (int c = 0; c < dragged_; ++c) left += widths[std::size_t(c)];
    // The held column's width becomes the distance from its left edge to the pointer, floored at
    // zero. Columns to its right shift but keep their widths, so the bar's total width changes
    // until the release is evaluated.
    widths[std::size_t(dragged_)] = std::max(0, int(std::lround(x - left)));
    update();
}

void ColourBar::mouseReleaseEvent(QMouseEvent *event) {
    const double x = twipsOf(event->position().x());
    // The held border is let go before the form evaluates the release.
    dragged_ = -1;
    form_.barReleased(x);
    mouseDown = false;
}

void ColourBar::mouseDoubleClickEvent(QMouseEvent *) {
    form_.barDoubleClicked();
    mouseDown = false;
}

// The editor gets the first character of the locale's decimal point for its number texts.
FormLUTeditor::FormLUTeditor(QWidget *parent) : QDialog(parent), editor(QLocale().decimalPoint().at(0)) {
    setObjectName(QStringLiteral("FormLUTeditor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Color Table Editor"));

    menuBar = new QMenuBar(this);
    auto *body = new QWidget(this);
    body->setFixedSize(px(kBodyWidth), px(kBodyHeight));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    GridMain = new QTableWidget(body);
    GridMain->setObjectName(QStringLiteral("GridMain"));
    GridMain->setGeometry(pixels(kGridRect));
    GridMain->setColumnCount(kColumns);
    GridMain->verticalHeader()->hide();
    // Cells are never edited in place; a double-click, Enter or F2 opens the row dialog through
    // editCell instead.
    GridMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMain->setSelectionMode(QAbstractItemView::ContiguousSelection);
    GridMain->setItemDelegateForColumn(kSwatchColumn, new SwatchDelegate(GridMain));
    // The filter turns Enter and F2 in the grid into row edits.
    GridMain->installEventFilter(this);
    connect(GridMain, &QTableWidget::cellDoubleClicked, this, &FormLUTeditor::editCell);

    lblFunction = new QLabel(body);
    lblFunction->setObjectName(QStringLiteral("lblFunction"));
    lblFunction->move(pixels(kFunctionAt));
    lblFunction->resize(px(kCurrentCaptionAt.x() - kFunctionAt.x()), px(300));
    lblCurrentV = new QLabel(QStringLiteral("Current Value"), body);
    lblCurrentV->move(pixels(kCurrentCaptionAt));
    txtCurrentV = new QLabel(QLatin1String(kNoReadout), body);
    txtCurrentV->setObjectName(QStringLiteral("txtCurrentV"));
    txtCurrentV->move(pixels(kCurrentValueAt));
    txtCurrentV->resize(px(kBodyWidth - kCurrentValueAt.x()), px(300));

    HistoBox = new HistogramBox(body);
    HistoBox->setObjectName(QStringLiteral("HistoBox"));
    HistoBox->setGeometry(pixels(kHistoRect));
    HistoBox->barColour = GraphColor(1);
    // The error notice is a child of the histogram box, so kErrorRect is measured from the box and
    // the notice covers the plot area.
    lblError = new QLabel(HistoBox);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setGeometry(pixels(kErrorRect));
    lblError->hide();

    GridSel = new ColourBar(*this, body);
    GridSel->setObjectName(QStringLiteral("GridSel"));
    GridSel->setGeometry(
        px(kBarRect.x() + kBarMargin), px(kBarRect.y()), px(kBarRect.width() - 2 * kBarMargin), px(kBarRect.height()));
    // The bar stays hidden until SetSelectionGrid finds the ranges valid.
    GridSel->hide();

    chkLUTentry = new QCheckBox(QStringLiteral("Check range validity of inputs"), body);
    chkLUTentry->setObjectName(QStringLiteral("chkLUTentry"));
    chkLUTentry->move(pixels(kCheckAt));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), body);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setGeometry(pixels(kHelpRect));
    cmdHelp->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), body);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(pixels(kCloseRect));
    cmdCancel->setAutoDefault(false);
    // Help and Close pass through the gate but not through run, so no selection is taken and no
    // refresh follows.
    connect(cmdHelp, &QPushButton::clicked, this, [this] { startInEditor([this] { showHelp(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { startInEditor([this] { close(); }); });

    // The checkbox mirrors a setting read and written through LutEditor's static functions, not
    // through this form's editor; toggling writes straight through.
    chkLUTentry->setChecked(LutEditor::rangeChecking());
    connect(chkLUTentry, &QCheckBox::toggled, this, [](bool on) { LutEditor::setRangeChecking(on); });

    // Captions come from the language texts. If that fails, the failure is reported and the
    // English captions set above stay.
    try {
        setWindowTitle(GetText(7411));
        buildMenus();
        lblCurrentV->setText(GetText(kTextCurrentValue));
        chkLUTentry->setText(GetText(kTextCheckInputs));
        cmdHelp->setText(GetText(kTextHelp));
        cmdCancel->setText(GetText(kTextClose));
        GridMain->setHorizontalHeaderLabels({QString(),
                                             GetText(kTextHeaderFrom),
                                             GetText(kTextHeaderTo),
                                             GetText(kTextHeaderColour),
                                             GetText(kTextHeaderLegend)});
        const QFontMetrics metrics(font());
        // Column widths are measured in X's of the dialog font; the row-number column gets 8 extra
        // pixels.
        GridMain->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("XXX")) + 8);
        GridMain->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("XXXXXXX")));
        GridMain->setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral("XXXXXXX")));
        GridMain->setColumnWidth(kSwatchColumn, metrics.horizontalAdvance(QStringLiteral("XXXXX")));
        GridMain->setColumnWidth(kLegendColumn, metrics.horizontalAdvance(QStringLiteral("XXXXXXXXXX")));
        GridMain->horizontalHeader()->setStretchLastSection(true);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLutEditor.FormLoad"));
    }
    LoadFormSettings(*this);

    // The histogram and bar are built only when the editor opens. rangeError is cleared first so
    // that SetSelectionGrid draws the plot instead of the range notice.
    if (editor.open()) {
        editor.rangeError = false;
        SetSelectionGrid();
    }
    lblFunction->setText(editor.functionLabel());
    clearReadout();
    refresh();
    GridMain->setFocus();
}

FormLUTeditor::~FormLUTeditor() = default;

void FormLUTeditor::buildMenus() {
    auto item = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> command) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        // Every menu item goes through run, so each one gets the selection, the busy pointer and
        // the refresh.
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        return action;
    };
    auto menu = [this](const char *name, qint16 caption) {
        QMenu *m = menuBar->addMenu(GetText(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // Commands capture the editor by reference; the form owns both the editor and the menu
    // actions.
    LutEditor &e = editor;
    QMenu *file = menu("mnuFile", 6000);
    item(file, "mnuFileNew", GetText(6005), [&e] { e.fileNew(); });
    item(file, "mnuFileOpen", GetText(6010), [&e] { e.fileOpen(); });
    file->addSeparator();
    item(file, "mnuFileSave", GetText(6015), [&e] { e.fileSave(); });
    item(file, "mnuFileSaveAs", GetText(6020), [&e] { e.fileSaveAs(); });
    file->addSeparator();
    QAction *exit = file->addAction(GetText(1085));
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    // Exit closes through the gate; closeEvent then takes the selection itself.
    connect(exit, &QAction::triggered, this, [this] { startInEditor([this] { close(); }); });

    QMenu *rows = menu("mnuRows", 6100);
    item(rows, "mnuRowsInsert", GetText(6105), [&e] { e.rowsInsert(); });
    item(rows, "mnuRowsAppend", GetText(6110), [&e] { e.rowsAppend(); });
    item(rows, "mnuRowsRemove", GetText(6115), [&e] { e.rowsRemove(); });
    item(rows, "mnuRowsDefine", GetText(6120), [&e] { e.rowsDefine(); });
    item(rows, "mnuRowsClear", GetText(6125), [&e] { e.rowsClear(); });
    rows->addSeparator();
    item(rows, "mnuFillLegend", GetText(kTextFillLegend), [&e] { e.fillLegend(); });

    QAction *help = menuBar->addAction(GetText(6400));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, this, [this] { startInEditor([this] { showHelp(); }); });
}

void FormLUTeditor::showHelp() {
    // When no help handler is bound, nothing happens.
    if (veldra::commands::optionsHelpHandler) veldra::commands::optionsHelpHandler(kHelpContext);
}

void FormLUTeditor::takeSelection() {
    // Grid rows are 0-based and editor rows 1-based, so table row 2 is editor row 3. No current
    // row (-1) gives 0, which is ignored.
    const int current = GridMain->currentRow() + 1;
    if (current >= 1 && current <= editor.classCount()) editor.currentRow = current;
    const QList<QTableWidgetSelectionRange> ranges = GridMain->selectedRanges();
    if (ranges.isEmpty()) {
        // With no selection, the range collapses to the current row, or to row 1 when no row is
        // current.
        editor.selFirst = editor.selLast = std::max(editor.currentRow, 1);
        return;
    }
    // Several ranges merge into one span: 0-based ranges 1–2 and 5–6 give selFirst 2 and selLast
    // 7, which includes the rows in between.
    int top = ranges[0].topRow(), bottom = ranges[0].bottomRow();
    for (const auto &r : ranges) {
        top = std::min(top, r.topRow());
        bottom = std::max(bottom, r.bottomRow());
    }
    editor.selFirst = top + 1;
    editor.selLast = bottom + 1;
}

void FormLUTeditor::run(const std::function<void()> &command) {
    startInEditor([&] {
        takeSelection();
        {
            // The busy pointer is scoped to the command alone, so it is gone before the redraw.
            BusyPointer busy;
            command();
        }
        afterCommand();
    });
}

void FormLUTeditor::afterCommand() {
    if (editor.rebuildDue) {
        // Cleared before rebuilding, so one request never triggers two rebuilds.
        editor.rebuildDue = false;
        SetSelectionGrid();
        lblFunction->setText(editor.functionLabel());
    }
    refresh();
    // After a menu or a dialog the window and its grid have the keyboard
    // again, also where no window manager hands it back.
    activateWindow();
    GridMain->setFocus();
}

void FormLUTeditor::refresh() {
    setWindowTitle(editor.title());
    const int classes = editor.classCount();
    // The row count is changed only when it differs, and existing items are reused, so a plain
    // refresh keeps the grid's selection.
    if (GridMain->rowCount() != classes) GridMain->setRowCount(classes);
    for (int r = 1; r <= classes; ++r) {
        const LutRow &row = editor.row(r);
        // The swatch column has no text; its colour is set as the cell background.
        const QString texts[kColumns] = {QString::number(r), row.from, row.to, QString(), row.legend};
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem *cell = GridMain->item(r - 1, column);
            if (cell == nullptr) {
                cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                GridMain->setItem(r - 1, column, cell);
            }
            cell->setText(texts[column]);
            cell->setForeground(Qt::black);
            if (column == kSwatchColumn) cell->setBackground(colourOf(row.colour));
        }
    }
    // Moves the grid's current cell to the editor's row only when they differ. The column is kept,
    // but is at least 1, so focus never lands on the number column.
    if (editor.currentRow >= 1 && editor.currentRow <= classes && GridMain->currentRow() != editor.currentRow - 1)
        GridMain->setCurrentCell(editor.currentRow - 1, std::max(GridMain->currentColumn(), 1));
}

void FormLUTeditor::SetSelectionGrid() {
    try {
        HistoBox->clear();
        // On a range error the histogram stays cleared, the bar is hidden and no widths are
        // computed.
        if (editor.rangeError) {
            lblError->setText(QLatin1String(kRangeNotice));
            lblError->show();
            GridSel->hide();
            return;
        }
        lblError->hide();
        GridSel->show();
        editor.loadHistogram();
        // When the histogram is unreadable, only the class borders and the bar are drawn over an
        // empty plot.
        if (editor.histogramReadable) {
            const QFontMetrics metrics(HistoBox->font());
            // The plot size and the font margins are passed in twips, and the bars come back in
            // twips for HistogramBox's scaled painting.
            const HistogramPlot plot = PlanHistogram(editor.histogram,
                                                     kHistoRect.width(),
                                                     kHistoRect.height(),
                                                     twipsOf(metrics.horizontalAdvance(QStringLiteral(" 255"))),
                                                     twipsOf(metrics.height()));
            // A nonzero errorText is a language text number to report; the plot bars are still
            // used.
            if (plot.errorText != 0)
                ErrorMessage(GetText(plot.errorText), QStringLiteral("FormColorTable.GraphScaleFactors"));
            HistoBox->bars = plot.bars;
        }
        const int barWidth = kBarRect.width() - 2 * kBarMargin;
        // lastWidths keeps the widths computed from the table, and widths is the working copy that
        // a drag changes. A refused drag copies lastWidths back.
        GridSel->lastWidths = ComputeBarWidths(editor.toValues(), editor.calibration(), barWidth);
        GridSel->widths.assign(GridSel->lastWidths.begin(), GridSel->lastWidths.end());
        GridSel->colours.clear();
        for (const LutRow &row : editor.rows) GridSel->colours.push_back(colourOf(row.colour));
        int x = kBarMargin;
        // A border follows every column but the last: three classes give borders at w0 and w0+w1,
        // each offset by kBarMargin.
        for (std::size_t c = 0; c + 1 < GridSel->widths.size(); ++c) {
            x += GridSel->widths[c];
            HistoBox->borders.push_back(x);
        }
        // Dragging is allowed only below kMostDraggableClasses classes; a disabled bar receives no
        // mouse events.
        GridSel->setEnabled(editor.classCount() < kMostDraggableClasses);
        GridSel->update();
        HistoBox->update();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLutEditor.SetSelectionGrid"));
    }
}

void FormLUTeditor::showReadout(double x) {
    lblCurrentV->show();
    txtCurrentV->show();
    // The readout is computed from the pointer position in twips against the designed bar width
    // and the editor's calibration, step and point values.
    txtCurrentV->setText(PointerReadout(x, kBarRect.width(), editor.calibration(), editor.step(), editor.point()));
}

void FormLUTeditor::clearReadout() { txtCurrentV->setText(QLatin1String(kNoReadout)); }

void FormLUTeditor::barReleased(double x) {
    // The readout is cleared on every release, whether the drag is accepted or not.
    clearReadout();
    // A drag refused by the gate leaves the bar as the table has it.
    if (!startInEditor([&] { barMoved(x); })) {
        GridSel->widths.assign(GridSel->lastWidths.begin(), GridSel->lastWidths.end());
        GridSel->update();
    }
}

void FormLUTeditor::barMoved(double x) {
    try {
        // The press position, the widths before and after the drag, and the designed bar width are
        // all handed to the editor.
        editor.barReleased(GridSel->downX, x, GridSel->lastWidths, GridSel->widths, kBarRect.width());
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLutEditor.EvaluateSelGridChange"));
    }
    // Set even after a failure, so the bar and histogram are rebuilt from the table's values and a
    // rejected drag snaps back.
    editor.rebuildDue = true;
    afterCommand();
}

void FormLUTeditor::barDoubleClicked() {
    startInEditor([this] {
        // The class under the press is looked up in the undragged widths; when no class is found,
        // nothing is edited or redrawn.
        const std::optional<int> r = ClassAtPosition(GridSel->downX, GridSel->lastWidths);
        if (r && editor.editClass(*r)) afterCommand();
    });
}

void FormLUTeditor::editCell(int tableRow, int tableColumn) {
    startInEditor([&] {
        try {
            // The 0-based table row becomes the editor's 1-based row. The column is passed as is,
            // so a double-click on the number column passes 0.
            if (editor.editRow(tableRow + 1, tableColumn)) afterCommand();
        } catch (const std::exception &e) {
            ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormLutEditor.GridMain_DblClick"));
        }
    });
}

bool FormLUTeditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == GridMain && event->type() == QEvent::KeyPress) {
        // Enter or F2 on a cell edits it as a double-click does.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2;
        if (opens && GridMain->currentRow() >= 0) {
            // Keyboard edits use a column of at least 1, so they never target the number column.
            editCell(GridMain->currentRow(), std::max(GridMain->currentColumn(), 1));
            // Consuming the key keeps the dialog from also treating Enter as a default-button
            // press.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormLUTeditor::closeEvent(QCloseEvent *event) {
    // The selection is taken first so that the editor's current row and range are up to date when
    // it is asked about closing.
    takeSelection();
    // When the close is refused, the window stays open, is refreshed and brought forward with the
    // grid focused.
    if (!editor.queryClose()) {
        refresh();
        event->ignore();
        veldra::commands::BringToFront(*this);
        GridMain->setFocus();
        return;
    }
    SaveFormSettings(*this);
    event->accept();
    // done is called directly to end exec() with Accepted, because this class's reject only shows
    // help.
    QDialog::done(QDialog::Accepted);
}

// Esc is the help button's key.
void FormLUTeditor::reject() { showHelp(); }

void MenuToolsEditLUT() {
    // Runs modally on the stack; the call blocks until the window closes, and the form is
    // destroyed on return.
    FormLUTeditor form(QApplication::activeWindow());
    form.exec();
}

}  // namespace colour
