// The colour-table editor without its window: files, rows, the picker, the
// closing check and the Ranges and Colors menus through the parameter
// dialog, with every person's answer scripted.
#include "colour/colour_editor.h"
#include "../../engine/control_bytes.h"
#include "colour/editor_seams.h"

#include "commands/browse_field.h"
#include "commands/command_seams.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/picker_choices.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/seam.h"
#include "core/shown_name.h"
#include "editor_fixture.h"
#include "report_recorder.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

using veldra::commands::OptionsForm;

// Scripts the prompts the editor reaches through replaceable seams. The value prompt logs
// "title|proposed" and returns inputAnswer. The options dialog writes dialogRows into the form's
// first rows and returns true. The histogram reader counts each call and either fails or returns
// histogram.
class Editor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        seams.replace(inputAsker, [this](const QString &, const QString &title, const QString &proposed) {
            inputs << title + u'|' + proposed;
            return inputAnswer;
        });
        seams.replace(veldra::commands::optionsDialogRunner, [this](OptionsForm &form) {
            ++dialogs;
            // Only the first dialogRows.size() rows are overwritten; any further rows keep what
            // the editor put in them.
            for (qsizetype k = 0; k < dialogRows.size(); ++k) form.rows[std::size_t(k)].text = dialogRows[k];
            return true;
        });
        seams.replace(histogramReader, [this](const QString &, const QString &, Histogram &counts) {
            ++histogramReads;
            // Returns before writing counts, so a failed read leaves the caller's histogram as it
            // was.
            if (!histogramReadable) return false;
            counts = histogram;
            return true;
        });
    }

    // The editor reads and writes these globals: the table name, class count, user range and step,
    // and image names. Each is restored when the test ends.
    QScopedValueRollback<QString> clrName{ClrName};
    QScopedValueRollback<qint16> colourCount{ColorTableNumColors};
    QScopedValueRollback<float> userMin{ColorTableDataMin}, userMax{ColorTableDataMax}, userStep{ColorTableInterval};
    QScopedValueRollback<QString> image{ImgName}, difference{DifName};
    // nullopt stands for a cancelled prompt, as the FileNew cases use it.
    std::optional<QString> inputAnswer;
    QStringList inputs;
    int dialogs = 0;
    QStringList dialogRows;
    Histogram histogram{};
    bool histogramReadable = true;
    int histogramReads = 0;
};

// Rows in three separator styles (padded tabs, spaces and commas), a blank line, and a last row
// ended by a bare LF. Read back, the padding is gone, while "(  5)" and "dry, sparse" come back
// whole.
const QByteArray kEngineFile =
    "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n"
    "  0\t 10\t255\t  0\t  0\t(  5)\r\n"
    "10 20 0 255 0 dry, sparse\r\n"
    "\r\n"
    "20,30,0,0,255,Water\n";
// The editor's own form: a title-case header, tabs, unpadded numbers and CR LF after every row,
// including the last.
const QByteArray kEditorForm =
    "From\tTo\tRed\tGreen\tBlue\tLegend\r\n"
    "0\t10\t255\t0\t0\t(  5)\r\n"
    "10\t20\t0\t255\t0\tdry, sparse\r\n"
    "20\t30\t0\t0\t255\tWater\r\n";

// Reading gives 3 class rows plus row 0, and the swatch takes the row's red. Saving under the name
// it has asks for no name and clears changed. A second editor saving what the first wrote produces
// the same bytes.
TEST_F(Editor, ReadsAnyWritersFormAndSavesItsOwnTheSameTwice) {
    writeFile(path("table.clr"), kEngineFile);
    ClrName = path("table.clr");
    ColourTableEditor editor;
    EXPECT_EQ(editor.title(), "Color Table Editor - table");
    ASSERT_EQ(editor.grid.rows(), 4);
    EXPECT_EQ(editor.grid.GridGetRow(1), (GridRowTexts{"0", "10", "255", "0", "0", "(  5)"}));
    EXPECT_EQ(editor.grid.swatch(1).red, 255);
    editor.changed = true;
    EXPECT_TRUE(editor.fileSave());
    EXPECT_FALSE(editor.changed);
    EXPECT_EQ(nameAsked, 0);
    EXPECT_EQ(readAll(ClrName), kEditorForm);
    ColourTableEditor again;
    EXPECT_TRUE(again.fileSave());
    EXPECT_EQ(readAll(ClrName), kEditorForm);
    EXPECT_TRUE(reports().empty()) << shown().join(u'\n').toStdString();
}

// With the French offset only the header row changes, and only the header is checked here.
TEST_F(Editor, HeaderInTheUsersLanguage) {
    QScopedValueRollback<qint16> french(LanguageOffset, kOffsetFrench);
    writeFile(path("fr.clr"), kEngineFile);
    ClrName = path("fr.clr");
    ColourTableEditor editor;
    EXPECT_TRUE(editor.fileSave());
    EXPECT_TRUE(readAll(ClrName).startsWith(QString::fromUtf8("De\tA\tRouge\tVert\tBleu\tLégende\r\n").toUtf8()));
}

TEST_F(Editor, WithoutAFileOneEmptyRowAndAPlainTitle) {
    // An empty name, a bare pattern, a missing file and a pattern that matches a real file all
    // give the plain caption and one empty class row (rows() of 2).
    for (const QString &name : {QString(), QStringLiteral("*.CLR"), path("missing.clr"), path("*.clr")}) {
        // A file that the pattern matches is not opened either.
        writeFile(path("present.clr"), kEngineFile);
        ClrName = name;
        ColourTableEditor editor;
        EXPECT_EQ(editor.title(), "Color Table Editor") << name.toStdString();
        EXPECT_EQ(editor.grid.rows(), 2);
        EXPECT_EQ(editor.grid.GridGetRow(1), GridRowTexts{});
    }
    EXPECT_TRUE(reports().empty()) << shown().join(u'\n').toStdString();
}

// Save asks for a name when the current one is a pattern. Cancelling returns false and writes no
// file; a chosen name becomes ClrName and is the only file written.
TEST_F(Editor, AWildcardNameIsNeverWritten) {
    ClrName = path("*.CLR");
    ColourTableEditor editor;
    editor.grid.GridSetRow(1, "0", "1", "2", "3", "4", "x");
    chosenName.reset();
    EXPECT_FALSE(editor.fileSave());
    EXPECT_EQ(nameAsked, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    chosenName = path("named.clr");
    EXPECT_TRUE(editor.fileSave());
    EXPECT_EQ(ClrName, path("named.clr"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"named.clr"}));
}

// The save dialog shows the colour tables of the folder, not its images.
TEST_F(Editor, TheSaveDialogOffersColourTablesFirst) {
    writeFile(path("rain.clr"), kEditorForm);
    // These are what the first filter must leave out: an image, a legend and a bna file.
    for (const char *other : {"a.img", "rain.leg", "b.bna"}) writeFile(path(other), "x");
    ClrName = path("rain.clr");
    ColourTableEditor editor;
    chosenName.reset();
    EXPECT_FALSE(editor.fileSaveAs());
    // A cancelled save still records the dialog request, which is what the checks below read.
    ASSERT_TRUE(saveRequest);
    ASSERT_FALSE(saveRequest->filters.isEmpty());
    EXPECT_EQ(filesShown(dir.path(), saveRequest->filters.first()), QStringList{"rain.clr"});
    // Offered once.
    EXPECT_EQ(saveRequest->filters.filter(QStringLiteral("*.clr")).size(), 1)
        << saveRequest->filters.join(u'|').toStdString();
}

// The legend file yields a new table (11 rows here, the last all zeros) with the [new] caption.
// Save treats it as unnamed and asks once, and when that is cancelled the .leg bytes stay as they
// were.
TEST_F(Editor, ALegendFileBecomesANewTableThatIsNeverSavedOverIt) {
    const QByteArray legend = "Type=1\r\nCategories=5\r\n";
    writeFile(path("legend.leg"), legend);
    ClrName = path("legend.leg");
    ColourTableEditor editor;
    EXPECT_EQ(editor.grid.rows(), 11);
    EXPECT_EQ(editor.grid.GridGetRow(10), (GridRowTexts{"0", "0", "0", "0", "0", ""}));
    EXPECT_EQ(editor.title(), "Color Table Editor - [new]");
    EXPECT_TRUE(editor.newTable);
    EXPECT_FALSE(editor.fileSave());
    EXPECT_EQ(nameAsked, 1);
    EXPECT_EQ(readAll(path("legend.leg")), legend);
}

// Each case puts one bad cell in row 2 beside a good row 1. The save is refused, changed stays set
// and the file keeps its old bytes. One report from FormEditor.SaveColorTable names row 2 and the
// bad column. Colours must be whole numbers from 0 to 255, and From and To a single number.
TEST_F(Editor, SaveRefusesRowsThatWouldReadBackWrong) {
    const struct {
        GridRowTexts row;
        const char *column;
    } cases[] = {
        {{"", "1", "0", "0", "0", "empty From"}, "From"},
        {{"0", "1 2", "0", "0", "0", "two numbers"}, "To"},
        {{"0", "x", "0", "0", "0", "no number"}, "To"},
        {{"0", "1", "300", "0", "0", "too red"}, "Red"},
        {{"0", "1", "0", "-1", "0", "below 0"}, "Green"},
        {{"0", "1", "0", "0", "1.5", "fraction"}, "Blue"},
        {{"0", "1", "0", "0", "", "empty Blue"}, "Blue"},
    };
    const QByteArray before = "From\tTo\tRed\tGreen\tBlue\tLegend\r\n1\t2\t3\t4\t5\told\r\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row[5].toStdString());
        reports().clear();
        writeFile(path("t.clr"), before);
        ClrName = path("t.clr");
        ColourTableEditor editor;
        editor.grid.setRows(3);
        editor.grid.GridSetRow(1, "0", "1", "0", "0", "0", "good");
        // Only columns 1 to 5 are set; the sixth text only names the case for the trace.
        for (int column = 1; column <= 5; ++column) editor.grid.setCellText(2, column, c.row[std::size_t(column - 1)]);
        editor.changed = true;
        EXPECT_FALSE(editor.fileSave());
        EXPECT_TRUE(editor.changed);
        EXPECT_EQ(readAll(ClrName), before);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].routine, "FormEditor.SaveColorTable");
        EXPECT_TRUE(reports()[0].message.contains(u"Row 2")) << reports()[0].message.toStdString();
        EXPECT_TRUE(reports()[0].message.contains(QLatin1String(c.column))) << reports()[0].message.toStdString();
    }
}

TEST_F(Editor, AFailedSaveKeepsTheEditsFlaggedAndTheTitle) {
    // A directory the editor cannot write into: a read-only one where that
    // holds (not for root), and a system directory that refuses new files.
    QStringList targets{QStringLiteral("/proc/version")};
    QDir(dir.path()).mkdir("locked");
    writeFile(path("locked/t.clr"), "From\tTo\tRed\tGreen\tBlue\tLegend\r\n1\t2\t3\t4\t5\tx\r\n");
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    // The locked folder is tested only where the permission really holds. A root user can still
    // write it, and then /proc/version is the only target.
    if (!QFileInfo(path("locked")).isWritable()) targets.prepend(path("locked/t.clr"));
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        reports().clear();
        ClrName = target;
        ColourTableEditor editor;
        const QString title = editor.title();
        const QByteArray before = readAll(target);
        editor.grid.setRows(2);
        editor.grid.GridSetRow(1, "0", "1", "2", "3", "4", "new");
        editor.changed = true;
        EXPECT_FALSE(editor.fileSave());
        EXPECT_TRUE(editor.changed);
        EXPECT_EQ(editor.title(), title);
        EXPECT_EQ(readAll(target), before);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].routine, "FormEditor.SaveColorTable");
        // Closing with "Yes" keeps the window open after the failed write.
        answerYes = true;
        EXPECT_FALSE(editor.queryClose());
    }
    // Write permission is given back so the temporary folder can be removed at the end.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A new table whose chosen name cannot be written stays new.
    ClrName.clear();
    ColourTableEditor fresh;
    // An answer of 2 makes a new two-class table, so the save below must ask for a name.
    inputAnswer = QStringLiteral("2");
    fresh.fileNew();
    // A path under folders that do not exist cannot be written. The table keeps newTable and its
    // [new] caption.
    chosenName = path("no/such/dir/t.clr");
    EXPECT_FALSE(fresh.fileSave());
    EXPECT_TRUE(fresh.newTable);
    EXPECT_EQ(fresh.title(), "Color Table Editor - [new]");
}

// An unedited editor closes without asking. Once changed, "No" closes without saving, "Yes" with a
// cancelled name keeps the window open, and "Yes" with a name writes the row and closes.
TEST_F(Editor, ClosingAsksOnlyAfterEditsAndStaysOpenWhenTheNameIsCancelled) {
    ClrName.clear();
    ColourTableEditor editor;
    EXPECT_TRUE(editor.queryClose());
    EXPECT_TRUE(questions.isEmpty());
    editor.changed = true;
    answerYes = false;
    EXPECT_TRUE(editor.queryClose());
    EXPECT_EQ(questions, QStringList({"Color Table Exit|Color table has changed. \r\nDo you wish to save?"}));
    answerYes = true;
    editor.grid.GridSetRow(1, "0", "1", "2", "3", "4", "");
    chosenName.reset();
    EXPECT_FALSE(editor.queryClose());
    chosenName = path("closing.clr");
    EXPECT_TRUE(editor.queryClose());
    EXPECT_EQ(readAll(path("closing.clr")), "From\tTo\tRed\tGreen\tBlue\tLegend\r\n0\t1\t2\t3\t4\t\r\n");
}

// Escape at the closing question backs out of the close: the editor stays
// with its edits, nothing is written, and the next close asks again.
TEST_F(Editor, EscapeAtTheClosingQuestionKeepsTheTableAsEdited) {
    writeFile(path("kept.clr"), kEditorForm);
    ClrName = path("kept.clr");
    ColourTableEditor editor;
    editor.grid.GridSetRow(1, "0", "1", "2", "3", "4", "");
    editor.changed = true;
    escapeAtClose = true;
    EXPECT_FALSE(editor.queryClose());
    EXPECT_TRUE(editor.changed);
    EXPECT_EQ(editor.grid.text(1, kColumnRed), "2");
    EXPECT_EQ(readAll(path("kept.clr")), kEditorForm);
    escapeAtClose = false;
    answerYes = true;
    EXPECT_TRUE(editor.queryClose());
    // One question for the escaped close and one for the close that saved.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(readAll(path("kept.clr")).contains("0\t1\t2\t3\t4\t\r\n"));
}

// The count is held between 1 and 256: 0 gives one class row and 300 gives 256 (257 rows). A
// cancel or an empty answer keeps the last count of 5. ClrName still names old.clr while the
// caption says [new].
TEST_F(Editor, FileNewHoldsTheCountTo1To256AndKeepsTheNameForLater) {
    writeFile(path("old.clr"), kEditorForm);
    ClrName = path("old.clr");
    ColourTableEditor editor;
    const struct {
        std::optional<QString> answer;
        int rows;
    } cases[] = {{QStringLiteral("0"), 2},
                 {QStringLiteral("300"), 257},
                 {QStringLiteral("5"), 6},
                 {std::nullopt, 6},
                 {QStringLiteral(""), 6}};
    for (const auto &c : cases) {
        inputAnswer = c.answer;
        editor.fileNew();
        EXPECT_EQ(editor.grid.rows(), c.rows);
    }
    EXPECT_EQ(inputs.front(), "New Color Table|5");
    EXPECT_EQ(editor.title(), "Color Table Editor - [new]");
    EXPECT_EQ(ClrName, path("old.clr"));
    // Save asks for a name, and cancelling it writes nothing.
    chosenName.reset();
    EXPECT_FALSE(editor.fileSave());
    EXPECT_EQ(readAll(path("old.clr")), kEditorForm);
    // An answer that is no number is reported and changes nothing.
    inputAnswer = QStringLiteral("many");
    editor.fileNew();
    EXPECT_EQ(editor.grid.rows(), 6);
    // The mismatch is reported under the menu routine, and the grid keeps its 5 classes.
    EXPECT_EQ(shown(), QStringList({"FormEditor.mnuFileNew_Click:Type mismatch"}));
}

TEST_F(Editor, RowsInsertRemoveDefineAppendClear) {
    ClrName.clear();
    ColourTableEditor editor;
    ColourGrid &grid = editor.grid;
    grid.setRows(6);
    for (int row = 1; row <= 5; ++row) grid.GridSetRow(row, QString::number(row), "0", "1", "1", "1", "");
    // Selecting rows 2 and 3 makes insert add two zeroed rows there and push rows 2 to 5 down.
    // From then reads 1, 0, 0, 2, 3, 4, 5, and the Number column is redone from 1.
    grid.select(2, 1, 3, 1);
    editor.rowsInsert();
    ASSERT_EQ(grid.rows(), 8);
    QStringList froms, numbers;
    for (int row = 1; row < grid.rows(); ++row) {
        froms << grid.text(row, kColumnFrom);
        numbers << grid.text(row, kColumnNumber);
    }
    EXPECT_EQ(froms, QStringList({"1", "0", "0", "2", "3", "4", "5"}));
    EXPECT_EQ(numbers, QStringList({" 1", " 2", " 3", " 4", " 5", " 6", " 7"}));
    // Dragged upward from row 3 to row 2.
    grid.select(3, 1, 2, 1);
    editor.rowsRemove();
    froms.clear();
    for (int row = 1; row < grid.rows(); ++row) froms << grid.text(row, kColumnFrom);
    EXPECT_EQ(froms, QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(grid.text(5, kColumnNumber), "5");
    grid.select(1, 1, 2, 1);
    // Clear zeroes the selected rows in place. Row 3 keeps its From of 3, and the row count does
    // not change.
    editor.rowsClear();
    EXPECT_EQ(grid.GridGetRow(2), (GridRowTexts{"0", "0", "0", "0", "0", ""}));
    EXPECT_EQ(grid.text(3, kColumnFrom), "3");
    inputAnswer = QStringLiteral("3");
    // Append proposes 1 and adds the answer's 3 rows to the 6, giving 9. Define proposes 10 and
    // rebuilds the grid to the answer's 2 empty class rows.
    editor.rowsAppend();
    EXPECT_EQ(grid.rows(), 9);
    inputAnswer = QStringLiteral("2");
    editor.rowsDefine();
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.GridGetRow(1), (GridRowTexts{"0", "0", "0", "0", "0", ""}));
    EXPECT_EQ(inputs, QStringList({"Rows Append|1", "Rows Define|10"}));
    EXPECT_TRUE(editor.changed);
}

TEST_F(Editor, PickerPreselectionAndPick) {
    const struct {
        const char *r, *g, *b;
        int choice;
    } cases[] = {{"255", "0", "0", 12},
                 {"128", "128", "128", 8},
                 {"50", "50", "50", 0},
                 {"200", "200", "200", 7},
                 {"200", "50", "50", 12},
                 {"240", "240", "240", 15},
                 {"0", "96", "200", 11},
                 {"", "", "", 0},
                 {"x", "0", "0", 0}};
    // Empty or non-numeric components give choice 0.
    for (const auto &c : cases)
        EXPECT_EQ(PickerPreselection(c.r, c.g, c.b), c.choice) << c.r << ',' << c.g << ',' << c.b;

    ClrName.clear();
    ColourTableEditor editor;
    editor.grid.GridSetRow(1, "0", "1", "255", "0", "0", "");
    editor.grid.setCurrent(1, kColumnSwatch);
    int offered = -1;
    // A copy of the current pickers with only the colour picker replaced; the guard puts the
    // originals back when it goes out of scope.
    auto pickers = *veldra::commands::rowPickers;
    pickers.colour = [&offered] {
        offered = ColorChoice;
        ColorChoice = 6;
        EGACancelled = false;
    };
    auto guard = veldra::commands::rowPickers.replace(pickers);
    // The click offers the row's preselection (12 for 255, 0, 0) in ColorChoice. The scripted pick
    // of 6 comes back as 128, 128, 0 in the row and its swatch, and the table is marked changed.
    editor.swatchClicked();
    EXPECT_EQ(offered, 12);
    EXPECT_EQ(editor.grid.GridGetRow(1), (GridRowTexts{"0", "1", "128", "128", "0", ""}));
    EXPECT_EQ(editor.grid.swatch(1).green, 128);
    EXPECT_TRUE(editor.changed);
}

TEST_F(Editor, HeaderOnlyFileToMixedPaletteIntervals) {
    writeFile(path("header.clr"), "From\tTo\tRed\tGreen\tBlue\tLegend\r\n");
    ClrName = path("header.clr");
    ColourTableEditor editor;
    EXPECT_EQ(editor.grid.rows(), 1);
    // A header-only file opens with no class rows. The dialog values 0, 1 and 0.3 make four user
    // intervals.
    dialogRows = {"0", "1", "0.3"};
    editor.ranges(RangeMethod::UserIntervals);
    EXPECT_EQ(dialogs, 1);
    // The selection spans every class row and columns 0 to 7, so the palette colours all four
    // classes.
    editor.grid.select(1, 0, editor.grid.rows() - 1, 7);
    editor.colours(ColourScheme::MixedPalette);
    EXPECT_TRUE(editor.fileSave());
    EXPECT_EQ(readAll(ClrName),
              "From\tTo\tRed\tGreen\tBlue\tLegend\r\n"
              "0.0\t0.3\t0\t0\t128\t0.0 to 0.3\r\n"
              "0.3\t0.6\t0\t192\t0\t0.3 to 0.6\r\n"
              "0.6\t0.9\t255\t0\t0\t0.6 to 0.9\r\n"
              "0.9\t1.0\t128\t0\t128\t0.9 to 1.0\r\n");
}

TEST_F(Editor, ImageMethodsCheckTheCountFirstAndStopOnAnUnreadableImage) {
    ClrName.clear();
    ColourTableEditor editor;
    editor.grid.GridSetRow(1, "1", "2", "3", "4", "5", "kept");
    // A count of 0 is refused with its text before the reader is called, so histogramReads stays 0
    // and the grid is untouched.
    dialogRows = {"0", "a.img", ""};
    editor.ranges(RangeMethod::ImagesIntervals);
    EXPECT_EQ(histogramReads, 0);
    EXPECT_EQ(shown(), QStringList({GetText(8231)}));
    EXPECT_EQ(editor.grid.GridGetRow(1)[5], "kept");
    EXPECT_FALSE(editor.changed);

    // A failed read after a valid count changes neither the grid nor changed.
    histogramReadable = false;
    dialogRows = {"3", "a.img", ""};
    editor.ranges(RangeMethod::ImagesQuantiles);
    EXPECT_EQ(histogramReads, 1);
    EXPECT_EQ(editor.grid.GridGetRow(1)[5], "kept");
    EXPECT_FALSE(editor.changed);

    histogramReadable = true;
    histogram[4] = 9;
    // Unique values write the bounds and legend of row 1 but keep its colours 3, 4 and 5.
    dialogRows = {"a.img", ""};
    editor.ranges(RangeMethod::ImagesValues);
    EXPECT_EQ(editor.grid.GridGetRow(1), (GridRowTexts{"4", "4", "3", "4", "5", " 4 (9)"}));
    EXPECT_TRUE(editor.changed);
}

TEST_F(Editor, OpenReplacesTheTableOnlyWhenItReadsOne) {
    ClrName.clear();
    ColourTableEditor editor;
    editor.grid.GridSetRow(1, "0", "1", "2", "3", "4", "edited");
    editor.changed = true;
    // A missing file leaves the edited table and its changed flag. A readable file replaces the
    // grid, clears changed and puts its name in the caption.
    dialogRows = {path("missing.clr"), ""};
    editor.fileOpen();
    EXPECT_TRUE(editor.changed);
    EXPECT_EQ(editor.grid.GridGetRow(1)[5], "edited");
    writeFile(path("there.clr"), kEditorForm);
    dialogRows = {path("there.clr"), ""};
    editor.fileOpen();
    EXPECT_FALSE(editor.changed);
    EXPECT_EQ(editor.grid.rows(), 4);
    EXPECT_EQ(editor.title(), "Color Table Editor - there");
}

TEST_F(Editor, ColoursOfFewerThanTwoRowsAsk) {
    ClrName.clear();
    ColourTableEditor editor;
    // A single selected row is refused with a message and no other report.
    editor.grid.select(1, 1, 1, 1);
    editor.colours(ColourScheme::RedToGreen);
    EXPECT_EQ(shown(), QStringList({"Please select more than one row"}));
    editor.grid.setRows(3);
    editor.grid.select(1, 1, 2, 1);
    // Cleared so that shown() holds only the report of the two-row call.
    reports().clear();
    editor.colours(ColourScheme::RedToBlue);
    EXPECT_EQ(shown(), QStringList({"FormEditor.ColorsRedToBlue:Division by zero"}));
}

}  // namespace

// A file named with ESC, BEL, LF and a right-to-left override: the
// caption shows each as its escape, one line.
TEST_F(Editor, TheCaptionShowsAHostileNameAsItsEscapes) {
    const QByteArray kHostileName = "x\x1B]0;t\x07\n\xE2\x80\xAEgpj";
    ClrName = dir.filePath(QString::fromUtf8(kHostileName + ".clr"));
    writeFile(ClrName, kEditorForm);
    ColourTableEditor editor;
    // The expected caption is built with ShownName itself. The second check requires that no
    // control byte is left in the title.
    EXPECT_EQ(editor.title().toStdString(),
              ("Color Table Editor - " + ShownName(QString::fromUtf8(kHostileName))).toStdString());
    EXPECT_FALSE(hasControlByte(editor.title().toStdString())) << qPrintable(editor.title());
}

}  // namespace VELDRA_TEST_FILE
