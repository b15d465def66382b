// The list builder: its grid's rules for reading, writing and editing list
// files, and the window around it, offscreen, with scripted input boxes,
// file dialogs and questions. A list it saves is read back by the builder
// and by the processing engine.
#include "batch/form_list.h"
#include "batch/list_grid.h"

#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "common/system_reason.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "image/image_list.h"
#include "list_builder_typing.h"
#include "qt_print.h"
#include "report_recorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

namespace VELDRA_TEST_FILE {

namespace {

using Rows = std::vector<QStringList>;

// Tests the list builder at two levels: the ListGrid model on its own, loaded from and saved to
// files in a temporary directory, and the FormList window around it, driven through replaced
// seams. The ListBuilder fixture routes input boxes, Files > Add, yes/no questions and file
// dialogs to its own members, and records what each dialog was asked, so a test sets its answers
// before acting and checks the requests afterwards. cellsOf flattens a grid, header row and label
// column included, into rows of strings so that a whole grid compares in one expectation.
// ListBuilderShown drives a shown window with synthetic mouse and key events, so focus and the
// clicked cell count as they would for a person.
Rows cellsOf(const ListGrid &grid) {
    Rows rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < grid.colCount(); ++c) line << grid.cell(r, c);
        rows.push_back(line);
    }
    return rows;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// QFile closes on leaving this scope, so the bytes are on disk when the caller goes on to read or
// load the file.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every dialog the builder can raise answers from the members below, so no test waits on a person;
// answers are set before the action that asks for them.
class ListBuilder : public ::testing::Test {
protected:
    // Each test's list files live here and are removed with the fixture.
    QTemporaryDir dir;
    SeamScope seams;
    std::deque<QString> inputs;  // answers of the input boxes
    // The text of each yes/no question, in the order asked; tests count them to tell whether
    // closing asked to save.
    QStringList questions;
    // The answer to every yes/no question; false by default, so a close after edits discards them
    // unless a test says otherwise.
    bool answerYes = false;
    std::optional<QString> chosenFile;  // the open/save dialog's answer
    // Counts open/save dialogs, including those answered with an empty chosenFile, which acts as
    // Cancel.
    int fileDialogs = 0;
    // What Files > Add's dialog returns on every call until a test changes it; empty until set.
    std::optional<QStringList> addedFiles;
    std::vector<FileDialogRequest> addRequests;   // what Files > Add asked its dialog
    std::vector<FileDialogRequest> fileRequests;  // what the open/save dialog was asked

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The report recorder and ListChoice outlive a single test, so both are emptied before the
        // window reads or writes them.
        reports().clear();
        ListChoice.clear();
        ListBuilderSeams builder;
        // Answers are taken in order, one per input box; once the queue runs dry the box gives no
        // answer, which the New test relies on for its empty case.
        builder.input = [this](const QString &, const QString &, const QString &) -> std::optional<QString> {
            if (inputs.empty()) return std::nullopt;
            const QString answer = inputs.front();
            inputs.pop_front();
            return answer;
        };
        // Each request is kept so a test can check the folder the Add dialog started in.
        builder.addFiles = [this](const FileDialogRequest &request) {
            addRequests.push_back(request);
            return addedFiles;
        };
        seams.replace(listBuilderSeams, builder);
        // Only the yes/no asker is replaced here; the three-way closing question is replaced
        // separately in the Escape test.
        seams.replace(veldra::commands::yesNoAsker, [this](const QString &text, const QString &) {
            questions << text;
            return answerYes;
        });
        // The same chosenFile answers every open or save dialog, and every request is kept in
        // order for the chooser test.
        seams.replace(fileChooser, [this](const FileDialogRequest &request) {
            fileRequests.push_back(request);
            ++fileDialogs;
            return chosenFile;
        });
    }

    QString path(const QString &name) const { return dir.filePath(name); }
};

// ---------------------------------------------------------------------------
// The grid

TEST(ListGridRead, TheBuildersReadingRules) {
    // Each case writes a file, loads it with "Files" as the header label, and compares the whole
    // grid; an empty lastPath skips that check.
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray text;
        Rows cells;
        const char *lastPath;
    } cases[] = {
        {"plain",
         "a.img\r\n\r\n  b.img \r\nc.img",
         {{"Files", "A"}, {"1", "a.img"}, {"2", "b.img"}, {"3", "c.img"}},
         "c.img"},
        {"table",
         "Files, A, B\r\n1, a.img, x.img\r\n2 ,b.img,\r\n",
         {{"Files", "A", "B"}, {"1", "a.img", "x.img"}, {"2", "b.img", ""}},
         ""},
        {"only a header", "LIST, A\n", {{"LIST", "A"}, {"1", ""}}, ""},
        {"batch build list",
         "LIST, A\r\n1, /d/one.img\r\n2, /d/two.img\r\n",
         {{"LIST", "A"}, {"1", "/d/one.img"}, {"2", "/d/two.img"}},
         "/d/two.img"},
        {"empty", "", {{"Files", "A"}, {"1", ""}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        writeFile(file, c.text);
        ListGrid grid;
        QString error;
        // The label passed here becomes the header's first cell only when the file carries no
        // header of its own.
        ASSERT_TRUE(grid.load(file, QStringLiteral("Files"), &error));
        EXPECT_EQ(cellsOf(grid), c.cells);
        if (*c.lastPath) {
            EXPECT_EQ(grid.lastPath(), c.lastPath);
        }
    }
    ListGrid grid;
    QString error;
    // A missing file fails with an error text and leaves the grid as the fresh default: header
    // plus one empty row.
    EXPECT_FALSE(grid.load(dir.filePath("missing"), QStringLiteral("Files"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(cellsOf(grid), Rows({{"Files", "A"}, {"1", ""}}));
}

TEST(ListGridEdit, NewListSavedAsFourLines) {
    QTemporaryDir dir;
    ListGrid grid;
    // Three rows and two columns: the header holds the label and the letters A and B, and rows are
    // numbered from 1.
    grid.newList(3, 2);
    EXPECT_EQ(cellsOf(grid), Rows({{"Files", "A", "B"}, {"1", "", ""}, {"2", "", ""}, {"3", "", ""}}));
    QString error;
    ASSERT_TRUE(grid.save(dir.filePath("new.lst"), &error));
    // Each line joins its cells with ", " and ends in CRLF, so an empty cell still leaves its
    // separator, as in "1, , ".
    EXPECT_EQ(readAll(dir.filePath("new.lst")), "Files, A, B\r\n1, , \r\n2, , \r\n3, , \r\n");
}

TEST(ListGridEdit, FilesAddedPastTheEndAppendRows) {
    ListGrid grid;
    grid.newList(4, 1);
    QString refused;
    // Starting at row 4 of a four-row list, five files fill rows 4 to 8, so four rows are appended
    // and rowCount goes from 5 to 9.
    ASSERT_TRUE(grid.addFiles({"/d/My A.img", "/d/b.img", "/d/c.img", "/d/d.img", "/d/e.img"}, 4, 1, &refused));
    ASSERT_EQ(grid.rowCount(), 9);
    for (int r = 5; r <= 8; ++r) EXPECT_EQ(grid.cell(r, 0), QString::number(r));
    EXPECT_EQ(grid.cell(4, 1), "/d/My A.img");  // whole and in its case
    EXPECT_EQ(grid.cell(8, 1), "/d/e.img");
    EXPECT_EQ(grid.cell(3, 1), "");
    EXPECT_EQ(grid.lastPath(), "/d/e.img");

    // A comma would shift every later field: the whole add is refused.
    EXPECT_FALSE(grid.addFiles({"/d/f.img", "/d/g,h.img"}, 1, 1, &refused));
    // Neither path is written: /d/f.img, though valid, is refused with the rest, and refused names
    // the path holding the comma.
    EXPECT_EQ(refused, "/d/g,h.img");
    EXPECT_EQ(grid.cell(1, 1), "");
    // Typing into a cell keeps the same rule as adding files: a comma leaves the old value.
    EXPECT_FALSE(grid.setCell(1, 1, "a,b"));
    EXPECT_EQ(grid.cell(1, 1), "");
}

TEST(ListGridEdit, RemovingColumnBKeepsTheOthersWithTheirContents) {
    ListGrid grid;
    grid.newList(2, 4);
    for (int c = 1; c <= 4; ++c) grid.setCell(1, c, "p" + QString::number(c));
    // The selection covers column B only; the later columns move left and keep their letters C and
    // D, and the returned cell stays in column 2, now C.
    const GridCell go = grid.removeCols({1, 2, 1, 2}, {1, 2});
    EXPECT_EQ(cellsOf(grid), Rows({{"Files", "A", "C", "D"}, {"1", "p1", "p3", "p4"}, {"2", "", "", ""}}));
    EXPECT_EQ(go.col, 2);
}

TEST(ListGridEdit, NeverBelowTheHeaderAndOneRowOrColumn) {
    ListGrid grid;
    grid.newList(3, 3);
    // Removing rows 1 to 3 of three would empty the list, so one row is kept, labelled 1, and the
    // header stays.
    grid.removeRows({1, 1, 3, 1});
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(1, 0), "1");
    // Likewise all three data columns selected leaves column A and puts the current cell on it.
    const GridCell go = grid.removeCols({1, 1, 1, 3}, {1, 3});
    EXPECT_EQ(grid.colCount(), 2);
    EXPECT_EQ(go.col, 1);
    EXPECT_EQ(grid.cell(0, 1), "A");
}

TEST(ListGridEdit, RowsAndColumnsAdded) {
    ListGrid grid;
    grid.newList(3, 3);
    grid.setCell(1, 2, "b1");
    grid.setCell(1, 3, "c1");
    // Two rows after rows 1 and 2, labelled with the count after each.
    const GridCell row = grid.addRows({1, 1, 2, 1});
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.cell(3, 0), " 5");
    EXPECT_EQ(grid.cell(4, 0), " 6");
    EXPECT_EQ(grid.cell(5, 0), "3");
    EXPECT_EQ(row.row, 4);

    // Column B selected: C moves right by one, B's old neighbour place is
    // emptied and named by its letter.
    const auto moved = grid.addCols({1, 2, 1, 2}, {1, 2});
    ASSERT_TRUE(moved);
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ((QStringList{grid.cell(0, 1), grid.cell(0, 2), grid.cell(0, 3), grid.cell(0, 4)}),
              QStringList({"A", "B", "C", "C"}));
    EXPECT_EQ(grid.cell(1, 3), "");
    EXPECT_EQ(grid.cell(1, 4), "c1");
    EXPECT_EQ(grid.cell(1, 2), "b1");

    // At the last column: appended and named.
    const auto appended = grid.addCols({1, 4, 1, 4}, {2, 4});
    ASSERT_TRUE(appended);
    EXPECT_EQ(grid.colCount(), 6);
    EXPECT_EQ(grid.cell(0, 5), "E");
    EXPECT_EQ(appended->col, 5);
    // A selection in the label column adds nothing.
    EXPECT_FALSE(grid.addCols({1, 0, 1, 0}, {1, 0}));
}

// The builder's list, read by the engine: per row its label and first path.
TEST(ListGridEdit, ASavedListReadsBackInTheBuilderAndTheEngine) {
    QTemporaryDir dir;
    ListGrid grid;
    grid.newList(2, 2);
    grid.setCell(1, 1, dir.filePath("a.img"));
    grid.setCell(1, 2, dir.filePath("x.img"));
    grid.setCell(2, 1, dir.filePath("b.img"));
    QString error;
    ASSERT_TRUE(grid.save(dir.filePath("l.lst"), &error));
    ListGrid again;
    ASSERT_TRUE(again.load(dir.filePath("l.lst"), QStringLiteral("Files"), &error));
    EXPECT_EQ(cellsOf(again), cellsOf(grid));

    // The engine reads the builder's output: column B's x.img is present but only the first path
    // of each row becomes an entry's file name.
    engine::file_list list;
    ASSERT_TRUE(engine::read_list_file(list, dir.filePath("l.lst").toStdString()));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.entries()[0].label, "1");
    EXPECT_EQ(list.entries()[0].file_name, dir.filePath("a.img").toStdString());
    EXPECT_EQ(list.entries()[1].label, "2");
    EXPECT_EQ(list.entries()[1].file_name, dir.filePath("b.img").toStdString());
}

TEST(ListGridEdit, AFailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    writeFile(dir.filePath("old.lst"), "old\r\n");
    ListGrid grid;
    QString error;
    // Neither a missing folder nor an empty name may touch the file already there, checked byte
    // for byte below.
    EXPECT_FALSE(grid.save(dir.filePath("none/old.lst"), &error));
    EXPECT_FALSE(grid.save(QString(), &error));
    EXPECT_EQ(readAll(dir.filePath("old.lst")), "old\r\n");
}

// ---------------------------------------------------------------------------
// The window

TEST_F(ListBuilder, AWildcardOrMissingFileOpensTheFreshGrid) {
    // A pattern, a list not written yet and no name at all each open a fresh grid whose header
    // label is empty, unlike ListGrid's load with "Files".
    for (const QString &given : {path("*.lst"), path("missing.lst"), QString()}) {
        ListChoice = given;
        FormList form;
        EXPECT_EQ(cellsOf(form.grid()), Rows({{"", "A"}, {"1", ""}}));
        // A fresh grid counts as unchanged, so closing it asks nothing and hands ListChoice back
        // as it was given.
        EXPECT_FALSE(form.ListChanged());
        form.reject();
        EXPECT_EQ(ListChoice, given);
    }
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ListBuilder, LoadsTheGivenListAndHandsBackTheLastSaved) {
    writeFile(path("in.lst"), "Files, A\r\n1, /d/a.img\r\n");
    ListChoice = path("in.lst");
    FormList form;
    EXPECT_EQ(form.grid().cell(1, 1), "/d/a.img");
    // The title ends in the list's name without folder or extension.
    EXPECT_EQ(form.windowTitle(), GetText(7416) + "in");
    chosenFile = path("out.lst");
    form.mnuFileSaveAs();
    EXPECT_EQ(readAll(path("out.lst")), "Files, A\r\n1, /d/a.img\r\n");
    form.reject();
    // Closing hands back the last name saved, not the one the window was opened with.
    EXPECT_EQ(ListChoice, path("out.lst"));
}

TEST_F(ListBuilder, NewAsksRowsAndColumnsAndRefusesNoneOrNonsense) {
    FormList form;
    // The input boxes ask rows first, then columns.
    inputs = {"3", "2"};
    form.mnuFileNew();
    EXPECT_EQ(cellsOf(form.grid()), Rows({{"Files", "A", "B"}, {"1", "", ""}, {"2", "", ""}, {"3", "", ""}}));
    EXPECT_FALSE(form.ListChanged());
    // Zero, a non-number, a negative column count and no answer at all each leave the earlier
    // 3-row grid, 4 rows with its header.
    for (const std::deque<QString> &answers : std::vector<std::deque<QString>>{{"0"}, {"x"}, {"2", "-1"}, {}}) {
        inputs = answers;
        form.mnuFileNew();
        EXPECT_EQ(form.grid().rowCount(), 4);
    }
}

TEST_F(ListBuilder, FilesAddGoesIntoTheCurrentColumnFromTheSelection) {
    FormList form;
    inputs = {"4", "2"};
    form.mnuFileNew();
    // The selection is the single cell at row 4, column B, so the files go down column B from row
    // 4.
    form.Select({4, 2, 4, 2});
    addedFiles = QStringList{"/d/a.img", "/d/b.img"};
    form.FilesAdd();
    EXPECT_EQ(form.grid().cell(4, 2), "/d/a.img");
    EXPECT_EQ(form.grid().cell(5, 2), "/d/b.img");
    // The second file runs past the last row, so row 5 is appended and labelled by its number.
    EXPECT_EQ(form.grid().cell(5, 0), "5");
    EXPECT_TRUE(form.ListChanged());

    // From the header row and the label column the files start at (1, 1).
    form.Select({0, 0, 0, 0});
    addedFiles = QStringList{"/d/c.img"};
    form.FilesAdd();
    EXPECT_EQ(form.grid().cell(1, 1), "/d/c.img");

    // Clearing rows 1 to 5 across columns A and B empties the paths but never the labels in column
    // 0.
    form.Select({1, 1, 5, 2});
    form.ClearSelectedCells();
    EXPECT_EQ(form.grid().cell(4, 2), "");
    EXPECT_EQ(form.grid().cell(1, 1), "");
    EXPECT_EQ(form.grid().cell(5, 0), "5");
    form.reject();
}

TEST_F(ListBuilder, TypingInACellRefusesACommaWithAMessage) {
    FormList form;
    form.Select({1, 1, 1, 1});
    EXPECT_TRUE(form.txtEdit()->isVisibleTo(&form));
    typeInCell(form, "/d/a.img");
    EXPECT_EQ(form.grid().cell(1, 1), "/d/a.img");
    EXPECT_TRUE(form.ListChanged());
    typeInCell(form, "/d/a,b.img");
    // The refused text leaves the cell as it was and raises exactly one report naming what was
    // typed.
    EXPECT_EQ(form.grid().cell(1, 1), "/d/a.img");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reports()[0].message.contains("/d/a,b.img"));
    // The label column is fixed until Rows > Edit.
    form.Select({1, 0, 1, 0});
    EXPECT_FALSE(form.txtEdit()->isVisibleTo(&form));
    form.mnuRowsEdit();
    form.Select({1, 0, 1, 0});
    EXPECT_TRUE(form.txtEdit()->isVisibleTo(&form));
    typeInCell(form, "first");
    EXPECT_EQ(form.grid().cell(1, 0), "first");
    // The list was changed, so closing asks; a No closes without saving.
    answerYes = false;
    form.reject();
}

TEST_F(ListBuilder, ClosingAfterEditsAsksToSave) {
    ListChoice = path("keep.lst");
    {
        FormList form;
        form.Select({1, 1, 1, 1});
        typeInCell(form, "/d/a.img");
        answerYes = false;
        // The first close answers No: nothing is written and ListChoice still names the list
        // given.
        form.reject();
    }
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], GetText(8240));
    EXPECT_FALSE(QFileInfo::exists(path("keep.lst")));
    EXPECT_EQ(ListChoice, path("keep.lst"));

    questions.clear();
    {
        FormList form;
        form.Select({1, 1, 1, 1});
        typeInCell(form, "/d/a.img");
        answerYes = true;
        // The second close answers Yes and the save dialog names keep.lst; the saved header label
        // is empty because the window started fresh.
        chosenFile = path("keep.lst");
        form.reject();
    }
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(readAll(path("keep.lst")), ", A\r\n1, /d/a.img\r\n");
}

// Escape at the closing question backs out of the close: the list builder
// stays open with its edits, unsaved, and the next close asks again. So
// does a Yes whose save dialog is then cancelled.
TEST_F(ListBuilder, EscapeAtTheClosingQuestionKeepsTheListAsEdited) {
    using veldra::commands::CloseAnswer;
    ListChoice = path("kept.lst");
    FormList form;
    form.show();
    form.Select({1, 1, 1, 1});
    typeInCell(form, "/d/a.img");
    // One answer per close, in order: StayOpen for the first, Yes for the second, No for the
    // third.
    std::deque<CloseAnswer> answers = {CloseAnswer::StayOpen, CloseAnswer::Yes, CloseAnswer::No};
    const SeamGuard asker = veldra::commands::closeAsker.replace([&](const QString &text, const QString &) {
        questions << text;
        const CloseAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    });
    // With no chosen file the Yes leads to a cancelled save dialog, which also keeps the window
    // open and the edits unsaved.
    chosenFile.reset();  // the save dialog's Cancel
    for (const char *label : {"Escape", "Yes, then Cancel"}) {
        SCOPED_TRACE(label);
        form.reject();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.GridList()->item(1, 1)->text(), "/d/a.img");
        EXPECT_FALSE(QFileInfo::exists(path("kept.lst")));
    }
    // Only the Yes opened a dialog; StayOpen backs out before any save is tried.
    EXPECT_EQ(fileDialogs, 1);
    form.reject();
    EXPECT_FALSE(form.isVisible());
    // Each of the three closes asked once, and the final No leaves no file behind.
    EXPECT_EQ(questions.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(path("kept.lst")));
}

// Save without a usable name asks for one; a failed save keeps the grid
// changed, so closing still asks.
// A list that cannot be read or written says what was tried, then why.
TEST_F(ListBuilder, AFailedLoadOrSaveSaysWhatThenWhy) {
    FormList form;
    EXPECT_FALSE(form.ListLoad(path("missing.lst")));
    ASSERT_EQ(reports().size(), 1u);
    // A load failure reports the path tried, then the system's reason for a missing file, under
    // the routine that opened it.
    EXPECT_EQ(reports()[0].message,
              "Unable to open list file " + path("missing.lst") + ": " +
                  QString::fromLocal8Bit(engine::system_reason(ENOENT)));
    EXPECT_EQ(reports()[0].routine, "Routines.FileOpen");
    form.Select({1, 1, 1, 1});
    typeInCell(form, "/d/a.img");
    // The folder "none" does not exist, so the save fails after the grid was edited.
    EXPECT_FALSE(form.ListSave(path("none/x.lst")));
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_TRUE(reports()[1].message.startsWith("Unable to write list file " + path("none/x.lst") + ": "))
        << reports()[1].message.toStdString();
    // The message must carry a reason after the colon, whatever text the system gives for it.
    EXPECT_GT(reports()[1].message.size(), ("Unable to write list file " + path("none/x.lst") + ": ").size());
    EXPECT_EQ(reports()[1].routine, "FormList.ListSave");
    form.reject();
}

TEST_F(ListBuilder, SaveWithoutANameActsAsSaveAs) {
    ListChoice = path("*.lst");
    FormList form;
    form.Select({1, 1, 1, 1});
    typeInCell(form, "/d/a.img");
    // A pattern is no usable name, so Save opens a dialog; cancelling it keeps the list changed.
    chosenFile.reset();
    form.mnuFileSave();
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_TRUE(form.ListChanged());
    // A name in a missing folder is tried, fails with one report, and still leaves the list
    // changed.
    chosenFile = path("none/x.lst");
    form.mnuFileSave();
    EXPECT_EQ(fileDialogs, 2);
    EXPECT_TRUE(form.ListChanged());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].routine, "FormList.ListSave");
    chosenFile = path("x.lst");
    // Only a successful save clears the changed flag, so the close after it asks nothing.
    form.mnuFileSaveAs();
    EXPECT_FALSE(form.ListChanged());
    EXPECT_EQ(readAll(path("x.lst")), ", A\r\n1, /d/a.img\r\n");
    form.reject();
    EXPECT_TRUE(questions.isEmpty());
}

// ---------------------------------------------------------------------------
// The window shown, driven by mouse clicks and key presses as a user drives
// it: the in-place editor holds the focus, and the menus and moves act on
// the cell that was clicked.

class ListBuilderShown : public ListBuilder {
protected:
    // The window is made active so that clicks give focus to its widgets, which press depends on.
    void show(FormList &form) {
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }

    static void mouse(QWidget *widget, QEvent::Type type, QPoint at) {
        // A move carries no button; a press holds the left button and a release reports it without
        // any held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }

    static void click(QWidget *widget, QPoint at) {
        // A move before press and release places the pointer first, as a real click would.
        mouse(widget, QEvent::MouseMove, at);
        mouse(widget, QEvent::MouseButtonPress, at);
        mouse(widget, QEvent::MouseButtonRelease, at);
    }

    static void clickCell(FormList &form, int row, int col) {
        QTableWidget *table = form.GridList();
        // The cell's rectangle is in viewport coordinates, so the click goes to the viewport, not
        // the table.
        click(table->viewport(), table->visualItemRect(table->item(row, col)).center());
    }

    // Key presses go where the keyboard focus is.
    static void press(int key, const QString &text = QString()) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
        QApplication::processEvents();
    }

    static void type(const QString &text) {
        // Letters map to Qt's letter keys by their uppercase offset from A; other characters use
        // their code, which for digits and "/" equals Qt's key value.
        for (const QChar c : text) press(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(), c);
    }

    // Opens menu `menuText` of the menu bar with a click and clicks its
    // item `itemText`.
    static void choose(FormList &form, qint16 menuText, qint16 itemText) {
        // Menu titles and items are found by their translated text; if two match, the last one
        // wins.
        auto *bar = form.findChild<QMenuBar *>();
        ASSERT_NE(bar, nullptr);
        QAction *title = nullptr;
        for (QAction *action : bar->actions())
            if (action->text() == GetText(menuText)) title = action;
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->menu(), nullptr);
        // Clicking the title opens the menu, which must be visible before its item's geometry
        // means anything.
        click(bar, bar->actionGeometry(title).center());
        QMenu *menu = title->menu();
        ASSERT_TRUE(menu->isVisible());
        QAction *item = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == GetText(itemText)) item = action;
        ASSERT_NE(item, nullptr);
        click(menu, menu->actionGeometry(item).center());
        QApplication::processEvents();
    }
};

// File > New with 4 rows and 1 column, a click on row 2 of column A, "X2"
// typed; then each action must act on row 2.
TEST_F(ListBuilderShown, MenusAndKeysActOnTheClickedCell) {
    // Text ids of the menus and items, looked up through GetText by choose.
    constexpr qint16 kRows = 6800, kRowsRemove = 6815, kFiles = 7000, kFilesAdd = 7005, kFilesRemove = 7010;
    const Rows typed = {{"Files", "A"}, {"1", "a"}, {"2", "X2"}, {"3", "c"}, {"4", "d"}};
    struct Case {
        const char *name;
        std::function<void(FormList &)> act;
        Rows cells;
        GridCell current;
    };
    // Each case starts from the typed grid with the editor on row 2, column A, and checks the grid
    // and current cell after its action.
    const Case cases[] = {
        {"Rows > Remove",
         [](FormList &form) { choose(form, kRows, kRowsRemove); },
         {{"Files", "A"}, {"1", "a"}, {"3", "c"}, {"4", "d"}},
         {1, 1}},
        {"Files > Add",
         [](FormList &form) { choose(form, kFiles, kFilesAdd); },
         {{"Files", "A"}, {"1", "a"}, {"2", "/d/p.img"}, {"3", "/d/q.img"}, {"4", "d"}},
         {2, 1}},
        {"Files > Remove",
         [](FormList &form) { choose(form, kFiles, kFilesRemove); },
         {{"Files", "A"}, {"1", "a"}, {"2", ""}, {"3", "c"}, {"4", "d"}},
         {2, 1}},
        {"Down", [](FormList &) { press(Qt::Key_Down); }, typed, {3, 1}},
        {"Enter", [](FormList &) { press(Qt::Key_Return); }, typed, {3, 1}},
        {"Up", [](FormList &) { press(Qt::Key_Up); }, typed, {1, 1}},
        {"Down, then typed",
         [](FormList &) {
             press(Qt::Key_Down);
             type("Y");
         },
         {{"Files", "A"}, {"1", "a"}, {"2", "X2"}, {"3", "Y"}, {"4", "d"}},
         {3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormList form;
        show(form);
        inputs = {"4", "1"};
        // The menu item here reads the queued 4 and 1, giving a header plus four rows in one data
        // column.
        choose(form, 6700, 6705);
        ASSERT_EQ(form.grid().rowCount(), 5);
        // Rows 1, 3 and 4 are typed first so that a later shift or removal shows in the grid.
        for (const auto &[row, text] : {std::pair{1, "a"}, {3, "c"}, {4, "d"}}) {
            clickCell(form, row, 1);
            type(QString::fromLatin1(text));
        }
        clickCell(form, 2, 1);
        ASSERT_TRUE(form.txtEdit()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), form.txtEdit());
        type("X2");
        ASSERT_EQ(cellsOf(form.grid()), typed);
        // Set before every case, though only Files > Add reads it.
        addedFiles = QStringList{"/d/p.img", "/d/q.img"};
        c.act(form);
        EXPECT_EQ(cellsOf(form.grid()), c.cells);
        EXPECT_EQ(form.Current().row, c.current.row);
        EXPECT_EQ(form.Current().col, c.current.col);
        answerYes = false;
        form.reject();
    }
    EXPECT_TRUE(reports().empty());
}

// The choosers as a user meets them, from the menus: Files > Add starts
// beside the files of the list the builder was given, beside the list when
// it holds none (also a pattern, or a list not written yet), and in the
// working folder for a list without a folder, never in the program's own; File > Save As and File > Open offer list
// files first, on the list's name or on "*.lst".
TEST_F(ListBuilderShown, TheChoosersStartBesideTheListAndOfferListFiles) {
    constexpr qint16 kFile = 6700, kFileOpen = 6710, kFileSaveAs = 6720, kFiles = 7000, kFilesAdd = 7005;
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid() && QDir(dir.path()).mkdir("season"));
    const QString before = QDir::currentPath();
    // The working folder is moved into a temporary one so a list without a folder has a known
    // place; the guard restores it even when an assertion returns early.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    // The list's only file lies in "images", a folder that is never created, so Add's start must
    // come from the path in the list, not from the disk.
    writeFile(path("season/in.lst"), ("Files, A\r\n1, " + path("images/a.img") + "\r\n").toUtf8());
    writeFile(path("season/empty.lst"), "Files, A\r\n1, \r\n");
    const struct {
        const char *name;
        QString list;
        QString folder;   // where Files > Add starts
        QString pattern;  // the name the list's dialogs start on
    } cases[] = {
        {"a list: beside its files", path("season/in.lst"), path("images"), "*.lst"},
        {"a list without files", path("season/empty.lst"), path("season"), "*.lst"},
        {"a list not written yet", path("season/new.lst"), path("season"), "*.lst"},
        {"a pattern", path("season/*.lst"), path("season"), "*.lst"},
        {"no list", QString(), working.path(), "*.lst"},
        {"a bare name", QStringLiteral("x.lst"), working.path(), "*.lst"},
    };
    const QString listFilter = QStringLiteral("List (*.lst *.LST)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addRequests.clear();
        fileRequests.clear();
        ListChoice = c.list;
        FormList form;
        show(form);
        clickCell(form, 1, 1);
        choose(form, kFiles, kFilesAdd);
        ASSERT_EQ(addRequests.size(), 1u);
        EXPECT_EQ(QDir(addRequests[0].initialDirectory), QDir(c.folder)) << qPrintable(addRequests[0].initialDirectory);
        // Whatever the case, Add never starts in the program's own folder.
        EXPECT_NE(QDir(addRequests[0].initialDirectory), QDir(QCoreApplication::applicationDirPath()));
        // Both dialogs are cancelled, so neither saves nor loads anything and the next case starts
        // clean.
        chosenFile.reset();
        choose(form, kFile, kFileSaveAs);
        choose(form, kFile, kFileOpen);
        // Save As is asked first, then Open, each once.
        ASSERT_EQ(fileRequests.size(), 2u);
        for (const FileDialogRequest &request : fileRequests) {
            ASSERT_FALSE(request.filters.isEmpty());
            EXPECT_EQ(request.filters[0], listFilter);
            EXPECT_EQ(request.fileName, c.pattern);
        }
        EXPECT_EQ(fileRequests[0].action, kFileDialogSave);
        // Only a list given with a folder fixes where Save As starts; for a bare name or none it
        // is not checked.
        if (c.list.contains(u'/')) {
            EXPECT_EQ(QDir(fileRequests[0].initialDirectory), QDir(path("season")));
        }
        form.reject();
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
