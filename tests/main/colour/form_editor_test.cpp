// The colour-table editor's window, offscreen: what the grid shows, the cell
// editor's clamping of colours, and closing.
#include "colour/form_editor.h"

#include "core/parameters.h"
#include "report_recorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

// A key pressed and released on a widget, as the keyboard sends it.
void keyClick(QWidget *widget, int key, const QString &text = {}) {
    // Press and release go through sendEvent, so the widget has handled both before the call
    // returns; the text argument is what a line edit inserts.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

void keyClicks(QWidget *widget, const QString &text) {
    // Only '-' and the digits are mapped to key codes, so '7' becomes Qt::Key_0 + 7; any other
    // character would get a wrong key code.
    for (QChar c : text) keyClick(widget, c == u'-' ? Qt::Key_Minus : Qt::Key_0 + (c.unicode() - u'0'), QString(c));
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reports().clear();
        QFile file(dir.filePath("w.clr"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A header line and two class rows, tab-separated with CRLF line ends: low is (255, 0, 0)
        // and high is (0, 0, 255).
        file.write("From\tTo\tRed\tGreen\tBlue\tLegend\r\n0\t1\t255\t0\t0\tlow\r\n1\t2\t0\t0\t255\thigh\r\n");
        file.close();
        // ClrName is set before the FormEditor is built, and the window then shows this file's
        // table, titled w with two rows.
        ClrName = dir.filePath("w.clr");
        form = new FormEditor;
        form->show();
    }
    void TearDown() override {
        if (form) {
            // Clearing changed before close keeps a test that edited the table from being asked
            // about unsaved edits; the QPointer is null if the window was already deleted.
            form->editor.changed = false;
            form->close();
        }
    }
    QTemporaryDir dir;
    // Restores ClrName when the fixture is destroyed, after TearDown, so the next test starts from
    // the earlier value.
    QScopedValueRollback<QString> clrName{ClrName};
    QPointer<FormEditor> form;
};

TEST_F(Window, ShowsTheTableWithSwatchesAndCaptions) {
    EXPECT_EQ(form->windowTitle(), "Color Table Editor - w");
    EXPECT_EQ(FormEditor::instance(), form.data());
    QTableWidget *grid = form->GridMain;
    // The file's header line is not a grid row, and widget row 0 is the editor's row 1.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < 8; ++c) headers << grid->horizontalHeaderItem(c)->text();
    // Column 0 holds the row numbers, e.g. " 1" with a leading space, and column 6 is the swatch
    // filled with the row's colour.
    EXPECT_EQ(headers, QStringList({"", "From", "To", "Red", "Green", "Blue", "Color", "Legend"}));
    EXPECT_EQ(grid->item(1, 7)->text(), "high");
    EXPECT_EQ(grid->item(0, 0)->text(), " 1");
    EXPECT_EQ(grid->item(1, 6)->background().color(), QColor(0, 0, 255));
    QStringList menus;
    for (QAction *a : form->menuBar->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "Ro&ws", "&Range", "&Colors", "&Help"}));
}

// At the first show, before any resize, the Legend column reaches the
// right edge of the grid.
TEST_F(Window, TheLegendColumnFillsTheGridAtTheFirstShow) {
    // Lets pending show and layout events run so that the column widths are final before they are
    // measured.
    QCoreApplication::processEvents();
    QTableWidget *grid = form->GridMain;
    const int right = grid->columnViewportPosition(kColumnLegend) + grid->columnWidth(kColumnLegend);
    EXPECT_EQ(right, grid->viewport()->width());
}

TEST_F(Window, TypingIntoAColourCellHoldsItTo0To255AndPaintsTheSwatch) {
    QTableWidget *grid = form->GridMain;
    grid->setCurrentCell(0, kColumnRed);
    // Setting the current cell alone does not place the editor, so the click signal is emitted as
    // a mouse click would emit it.
    emit grid->cellClicked(0, kColumnRed);
    ASSERT_TRUE(form->txtEdit->isVisible());
    EXPECT_TRUE(form->vscrEdit->isVisible());
    EXPECT_FALSE(form->editor.changed);  // placing the editor is no edit
    form->txtEdit->clear();
    // Clamping happens as each key arrives: -5 is stored as 0, and 300, typed after selectAll, as
    // 255.
    keyClicks(form->txtEdit, "-5");
    EXPECT_EQ(form->editor.grid.text(1, kColumnRed), "0");
    form->txtEdit->selectAll();
    keyClicks(form->txtEdit, "300");
    EXPECT_EQ(form->editor.grid.text(1, kColumnRed), "255");
    EXPECT_EQ(grid->item(0, kColumnSwatch)->text(), "X");
    // The scroll bar follows the cell's clamped value.
    EXPECT_EQ(form->vscrEdit->value(), 255);
    EXPECT_TRUE(form->editor.changed);
    // Enter moves down; Up in row 1 and Enter in the last row do nothing.
    keyClick(form->txtEdit, Qt::Key_Return);
    // editor.grid rows are 1-based, so 2 is the last of the two rows and the next Enter stays
    // there.
    EXPECT_EQ(form->editor.grid.row(), 2);
    keyClick(form->txtEdit, Qt::Key_Return);
    EXPECT_EQ(form->editor.grid.row(), 2);
    keyClick(form->txtEdit, Qt::Key_Up);
    EXPECT_EQ(form->editor.grid.row(), 1);
    keyClick(form->txtEdit, Qt::Key_Up);
    EXPECT_EQ(form->editor.grid.row(), 1);
}

TEST_F(Window, MovingThroughCellsLeavesTheTableUnchangedAndClosingAsksNothing) {
    QTableWidget *grid = form->GridMain;
    grid->setCurrentCell(0, kColumnFrom);
    emit grid->cellClicked(0, kColumnFrom);
    // From the From column, Tab moves right to To, and Down then Up return to row 1 in that
    // column.
    keyClick(form->txtEdit, Qt::Key_Tab);
    keyClick(form->txtEdit, Qt::Key_Down);
    keyClick(form->txtEdit, Qt::Key_Up);
    EXPECT_EQ(form->editor.grid.column(), kColumnTo);
    EXPECT_FALSE(form->editor.changed);
    form->close();
    // After closing, the window is either deleted, which nulls the QPointer, or only hidden.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
