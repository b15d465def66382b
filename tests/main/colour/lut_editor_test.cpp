// The calibrated colour-table editor without its window: opening, loading
// and saving in class numbers, the row rules with checking on and off, the
// row commands, the colour bar's drag and the closing check, with every
// person's answer scripted.
#include "colour/lut_editor.h"
#include "../../engine/control_bytes.h"
#include "colour/colour_bar.h"
#include "colour/editor_seams.h"

#include "commands/command_seams.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/process_options.h"
#include "core/file_dialog.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/seam.h"
#include "core/shown_name.h"
#include "editor_fixture.h"
#include "report_recorder.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

using veldra::commands::OptionsForm;

// Header line of every table written here. Saved files are compared byte for byte against strings
// built on it, so its tab separators and CRLF ending must match what the editor writes.
const QByteArray kHeader = "From\tTo\tRed\tGreen\tBlue\tLegend\r\n";
// Classes 11-99 and 100-255 of an image with slope 0.5 and intercept -10.
const QByteArray kTwoClasses = kHeader + "11\t99\t0\t0\t255\tlow\r\n100\t255\t255\t0\t0\thigh\r\n";

// Replaces each reader and dialog seam with a lambda that records what it was asked and answers
// from a fixture field. A test sets those fields before it calls the editor, then checks the
// recorded lists and counters.
class LutEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The reader records the image it was given and returns the current `calibration` field.
        // Setting that field to nullopt makes the reader fail, as an unreadable header would.
        seams.replace(calibrationReader, [this](const QString &image) -> std::optional<Calibration> {
            calibrationsRead << image;
            return calibration;
        });
        // Both window seams answer nullopt until a test or openOver sets them, so by default the
        // editor sees no display window and has to fall back to the options dialog.
        seams.replace(veldra::commands::spreadActiveWindowFile, [this] { return windowImage; });
        seams.replace(veldra::commands::spreadActiveWindowColorTable, [this] { return windowTable; });
        // Records each prompt as "prompt|title|proposed" and returns inputAnswer. A nullopt answer
        // plays the part of a cancelled input box.
        seams.replace(inputAsker, [this](const QString &prompt, const QString &title, const QString &proposed) {
            inputs << prompt + u'|' + title + u'|' + proposed;
            return inputAnswer;
        });
        // With dialogOk false the dialog counts as cancelled and the form is left alone. Otherwise
        // dialogRows are copied into the form's rows in order, as if typed.
        seams.replace(veldra::commands::optionsDialogRunner, [this](OptionsForm &form) {
            ++dialogs;
            if (!dialogOk) return false;
            for (qsizetype k = 0; k < dialogRows.size(); ++k) form.rows[std::size_t(k)].text = dialogRows[k];
            return true;
        });
        // Records the image and fills every histogram count with 1, always reporting success.
        seams.replace(histogramReader, [this](const QString &image, const QString &, Histogram &counts) {
            histogramsRead << image;
            counts.fill(1);
            return true;
        });
        // Counts each call. An empty rowAnswer cancels the row dialog; otherwise it replaces the
        // whole entry.
        seams.replace(lutChangeDialog, [this](LutEntry &entry) {
            ++rowDialogs;
            if (!rowAnswer) return false;
            entry = *rowAnswer;
            return true;
        });
        // Records "colour|title" and returns colourAnswer. A nullopt answer cancels the colour
        // dialog.
        seams.replace(colourChooser, [this](qint32 colour, const QString &title) {
            colourAsked << QString::number(colour) + u'|' + title;
            return colourAnswer;
        });
    }
    // An editor opened over a display window showing `table`.
    void openOver(LutEditor &editor, const QByteArray &table, const char *name = "table.clr") {
        // Writes a placeholder image and the table, then points both window seams at them. A
        // failed ASSERT here only returns from this helper, so the calling test keeps running.
        writeFile(path("image.img"), "pixels");
        writeFile(path(name), table);
        windowImage = path("image.img");
        windowTable = path(name);
        ASSERT_TRUE(editor.open());
    }
    // Fills the rows with From/To values (in display texts) for rule tests.
    static void setRows(LutEditor &editor, const std::vector<std::pair<double, double>> &bounds) {
        // Each bound goes through editor.FormatValue, so the texts have the same decimals the
        // editor itself would show for its step. The colour is a fixed value and the legend stays
        // empty.
        editor.rows.clear();
        for (const auto &[from, to] : bounds) {
            LutRow row;
            row.from = editor.FormatValue(from);
            row.to = editor.FormatValue(to);
            row.colour = 0x102030;
            editor.rows.push_back(row);
        }
    }
    // Joins From and To with '-', so a row from -11 to -5 reads "-11--5".
    static QStringList bounds(const LutEditor &editor) {
        QStringList texts;
        for (const LutRow &row : editor.rows) texts << row.from + u'-' + row.to;
        return texts;
    }

    // Tests change the file names and the checking preference, so these restore them after each
    // test.
    QScopedValueRollback<QString> clrName{ClrName}, imgName{ImgName};
    QScopedValueRollback<QString> checking{Preferences.CheckLUTRangeValidity};
    // Shown value = intercept + slope × class. Here class 11 shows as -10 + 0.5 × 11 = -4.5, and
    // class 99 as 39.5.
    std::optional<Calibration> calibration = Calibration{0.5, -10};
    QStringList calibrationsRead;
    std::optional<QString> windowImage, windowTable;
    std::optional<QString> inputAnswer;
    QStringList inputs;
    int dialogs = 0;
    bool dialogOk = true;
    QStringList dialogRows;
    QStringList histogramsRead;
    std::optional<LutEntry> rowAnswer;
    int rowDialogs = 0;
    QStringList colourAsked;
    std::optional<qint32> colourAnswer;
};

TEST_F(LutEditorTest, OpensOverTheActiveWindowAndSavesTheFileBackByteForByte) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    // A window was open, so the options dialog is never run.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(ImgName, path("image.img"));
    EXPECT_EQ(editor.title(), "Color Table Editor - table");
    // A slope of 0.5 gives a step of 0.1, which is why bounds show one decimal.
    EXPECT_EQ(editor.step(), 0.1);
    EXPECT_EQ(editor.functionLabel(), "V = -10.0 + 0.5 * C");
    EXPECT_EQ(bounds(editor), QStringList({"-4.5-39.5", "40.0-117.5"}));
    // row() counts from 1. The row read as red 0, green 0, blue 255 holds 0xFF0000, because blue
    // sits in the third byte and red in the low byte.
    EXPECT_EQ(editor.row(1).colour, 0xFF0000);  // blue 255
    EXPECT_EQ(editor.row(2).legend, "high");
    EXPECT_TRUE(editor.fileSave());
    // The table already has a file name, so saving asks for none.
    EXPECT_EQ(nameAsked, 0);
    EXPECT_EQ(readAll(ClrName), kTwoClasses);
    EXPECT_TRUE(reports().empty()) << shown().join(u'\n').toStdString();
}

TEST_F(LutEditorTest, AnUnchangedSaveKeepsTheClassesReadWhateverTheStep) {
    // Class 11 shows as -4.5 and would save as 11 by conversion too; with a
    // slope of 3 a fractional class and a class beyond 255 are kept as read.
    calibration = Calibration{3, 1};
    LutEditor editor;
    openOver(editor, kHeader + "10.5\t300\t1\t2\t3\tx\r\n-4\t-2\t0\t0\t0\t\r\n");
    // Class 300 shows as 1 + 3 × 300 = 901, and classes -4 and -2 show as 1 + 3 × (-4) = -11 and
    // -5.
    EXPECT_EQ(bounds(editor), QStringList({"33-901", "-11--5"}));
    EXPECT_TRUE(editor.fileSave());
    EXPECT_EQ(readAll(ClrName), kHeader + "10\t300\t1\t2\t3\tx\r\n-4\t-2\t0\t0\t0\t\r\n");
}

TEST_F(LutEditorTest, TheLinesOfAnyWriterLoad) {
    LutEditor editor;
    // The header is upper case, lines end in LF alone, there is a blank line, and fields are split
    // by spaces or commas. The legend keeps its inner comma and space. Classes 10, 20 and 30 show
    // as -5, 0 and 5.
    openOver(editor, "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\n10 20 0 255 0 dry, sparse\n\n20,30,300,0,-5,Water\n");
    EXPECT_EQ(bounds(editor), QStringList({"-5.0-0.0", "0.0-5.0"}));
    EXPECT_EQ(editor.row(1).legend, "dry, sparse");
    // Components 300, 0 and -5 are held to 255, 0 and 0, which leaves red alone in the low byte:
    // 255.
    EXPECT_EQ(editor.row(2).colour, 255);  // components held within 0..255
}

TEST_F(LutEditorTest, ALineThatIsNoNumberStopsTheLoad) {
    LutEditor editor;
    writeFile(path("image.img"), "pixels");
    // The second line has "x" in its To field.
    writeFile(path("bad.clr"), kHeader + "1\t2\t3\t4\t5\tok\r\n1\tx\t3\t4\t5\tbad\r\n");
    windowImage = path("image.img");
    windowTable = path("bad.clr");
    // Any options dialog the failed open might run is answered with cancel.
    dialogOk = false;
    EXPECT_FALSE(editor.open());
    // The load stops at the bad line, keeping the one row read before it.
    EXPECT_EQ(editor.classCount(), 1);
    EXPECT_EQ(shown(), QStringList({"FormLutEditor.Load_ColorTable:Type mismatch"}));
}

TEST_F(LutEditorTest, SavingRoundsChangedBoundsHalfToEvenWithoutClamping) {
    // A slope of 2 with intercept 0 gives step 1. Saving a changed bound divides it by 2.
    calibration = Calibration{2, 0};
    LutEditor editor;
    openOver(editor, kHeader + "0\t1\t0\t0\t0\ta\r\n2\t3\t0\t0\t0\tb\r\n");
    EXPECT_EQ(editor.step(), 1);
    editor.rows[0].from = "-3";
    editor.rows[0].to = "5";
    editor.rows[1].from = "7";
    editor.rows[1].to = "1000";
    EXPECT_TRUE(editor.fileSave());
    // -3/2 = -1.5 saves as -2, 5/2 = 2.5 as 2 and 7/2 = 3.5 as 4, all half to even. 1000/2 = 500
    // is written although it lies above 255.
    EXPECT_EQ(readAll(ClrName), kHeader + "-2\t2\t0\t0\t0\ta\r\n4\t500\t0\t0\t0\tb\r\n");
}

TEST_F(LutEditorTest, TheUsersDecimalMarkIsOnScreenOnly) {
    LutEditor editor(u',');
    openOver(editor, kTwoClasses);
    EXPECT_EQ(bounds(editor), QStringList({"-4,5-39,5", "40,0-117,5"}));
    // GetGridDoubleX(row 1, column 2) reads the shown To "39,5" back as 39.5.
    EXPECT_DOUBLE_EQ(editor.GetGridDoubleX(1, 2), 39.5);
    editor.rows[0].to = "40,5";
    EXPECT_TRUE(editor.fileSave());
    // The new To 40.5 converts to (40.5 + 10) / 0.5 = 101 and is written without any decimal mark.
    EXPECT_EQ(readAll(ClrName), kHeader + "11\t101\t0\t0\t255\tlow\r\n100\t255\t255\t0\t0\thigh\r\n");
}

TEST_F(LutEditorTest, CalibrationsThatCannotBeEdited) {
    writeFile(path("image.img"), "pixels");
    writeFile(path("table.clr"), kTwoClasses);
    const struct {
        const char *name;
        std::optional<Calibration> calibration;
        QStringList reports;
    } cases[] = {
        // The reader reports an unreadable header itself.
        {"unreadable header", std::nullopt, {}},
        {"zero slope", Calibration{0, 1}, {"calibration"}},
        {"slope not a number", Calibration{std::nan(""), 1}, {"calibration"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reports and seam fields are reset for each case, since each case opens its own editor.
        reports().clear();
        calibration = c.calibration;
        windowImage = path("image.img");
        windowTable = path("table.clr");
        // Once the window's image fails, the dialog picks the same image again, so its calibration
        // is read a second time.
        dialogRows = {path("table.clr"), path("image.img")};
        LutEditor editor;
        EXPECT_FALSE(editor.open());
        EXPECT_FALSE(editor.calibrated());
        EXPECT_EQ(editor.classCount(), 0);
        QStringList seen = shown();
        // Only whether a report mentions "calibration" is compared, not its full wording.
        for (QString &text : seen)
            if (text.contains(QLatin1String("calibration"))) text = QStringLiteral("calibration");
        // Once for the window's image, once for the dialog's.
        EXPECT_EQ(seen, c.reports.isEmpty() ? QStringList() : (c.reports + c.reports));
        // Without a calibration nothing is saved.
        editor.rows.resize(1);
        // A row and a new name are set so that only the missing calibration can stop the save.
        ClrName = path("other.clr");
        EXPECT_FALSE(editor.SaveColorTable());
        EXPECT_FALSE(QFile::exists(path("other.clr")));
    }
}

TEST_F(LutEditorTest, WithoutAWindowTheDialogChoosesImageAndTable) {
    writeFile(path("image.img"), "pixels");
    writeFile(path("table.clr"), kTwoClasses);
    dialogRows = {path("table.clr"), path("image.img")};
    LutEditor editor;
    // No window seam is set, so the image and table come from the options dialog, which runs once.
    EXPECT_TRUE(editor.open());
    EXPECT_EQ(dialogs, 1);
    // The calibration is read for the dialog's image only.
    EXPECT_EQ(calibrationsRead, QStringList({path("image.img")}));
    EXPECT_EQ(editor.classCount(), 2);

    // A cancelled dialog leaves the second editor without rows.
    dialogOk = false;
    LutEditor cancelled;
    EXPECT_FALSE(cancelled.open());
    EXPECT_EQ(cancelled.classCount(), 0);
}

TEST_F(LutEditorTest, ALegendDefinitionFileGivesANewTableOfTenRows) {
    const QByteArray legend = "Type=3 Percentiles\r\nCategories=5\r\n";
    writeFile(path("image.img"), "pixels");
    writeFile(path("legend.leg"), legend);
    windowImage = path("image.img");
    windowTable = path("legend.leg");
    dialogOk = false;
    LutEditor editor;
    // Open reports failure here, yet the editor still holds a fresh ten-row table.
    EXPECT_FALSE(editor.open());
    ASSERT_EQ(editor.classCount(), 10);
    EXPECT_EQ(editor.row(10).colour, 0);
    // A new row's From shows as "0.0". With slope 0.5 and intercept -10 it saves as (0 + 10) / 0.5
    // = class 20, which is the saved last line checked below.
    EXPECT_EQ(editor.row(10).from, "0.0");
    EXPECT_EQ(editor.title(), "Color Table Editor - [new]");
    // Save asks for a name; cancelled, the legend file stays as it was.
    EXPECT_FALSE(editor.fileSave());
    // nameAsked comes from the base fixture. An empty chosenName plays the part of a cancelled
    // name.
    EXPECT_EQ(nameAsked, 1);
    EXPECT_EQ(readAll(path("legend.leg")), legend);
    chosenName = path("new.clr");
    EXPECT_TRUE(editor.fileSave());
    EXPECT_TRUE(readAll(path("new.clr")).endsWith("20\t20\t0\t0\t0\t\r\n"));
}

TEST_F(LutEditorTest, RowChangesWithCheckingOnAndOff) {
    struct Case {
        const char *name;
        int row;
        LutEntry entry;
        QStringList onBounds;   // checking on
        QString message;        // shown with checking on
        QStringList offBounds;  // checking off
        bool offRangeError;
    };
    // Starting bounds for every case. Calibration {1, 0} makes a shown value equal its class and
    // makes the step 1, so there are no decimals.
    const QStringList start = {"0-10", "11-20", "21-30", "31-40"};
    const Case cases[] = {
        {"a From not above the previous row's From",
         3,
         {11, 25, 5, "x"},
         start,
         "Incorrect starting value (From-Value is can not be smaller than From-Value of previous row.)",
         {"0-10", "11-20", "11-25", "26-40"},
         true},
        {"a To not above its From",
         2,
         {15, 15, 5, "x"},
         start,
         "Incorrect starting value (From-Value is higher than To-Value of same row.)",
         {"0-10", "15-15", "21-30", "31-40"},
         true},
        {"a To not below the next row's To: the From stays written",
         2,
         {12, 30, 5, "x"},
         {"0-10", "12-20", "21-30", "31-40"},
         "Incorrect Value (To Value can not be larger than To-Value of next row.",
         {"0-10", "12-30", "31-30", "31-40"},
         true},
        {"a To moves the next row's From",
         2,
         {11, 17, 5, "x"},
         {"0-10", "11-17", "18-30", "31-40"},
         "",
         {"0-10", "11-17", "18-30", "31-40"},
         false},
        {"the last row's To moves nothing else",
         4,
         {31, 50, 5, "x"},
         {"0-10", "11-20", "21-30", "31-50"},
         "",
         {"0-10", "11-20", "21-30", "31-50"},
         false},
    };
    calibration = Calibration{1, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs with checking on and then off, on a fresh editor. Reports are cleared
        // first so only this run's message is compared.
        for (const bool on : {true, false}) {
            reports().clear();
            Preferences.CheckLUTRangeValidity = on ? "Y" : "N";
            LutEditor editor;
            // LoadImageCalibration only goes through the calibration seam, so no image file is
            // needed.
            ASSERT_TRUE(editor.LoadImageCalibration("image"));
            setRows(editor, {{0, 10}, {11, 20}, {21, 30}, {31, 40}});
            editor.entry = c.entry;
            // Applies `entry` to row c.row (counted from 1). The cases expect that with checking
            // on a rejected From leaves the row untouched, while a rejected To keeps the From
            // already written. With checking off every value is written, the next row's From
            // becomes To + 1, and a broken order only sets rangeError.
            editor.EvaluateMainGridChange(c.row);
            EXPECT_EQ(bounds(editor), on ? c.onBounds : c.offBounds) << (on ? "on" : "off");
            EXPECT_EQ(shown(), on && !QString(c.message).isEmpty() ? QStringList({c.message}) : QStringList());
            EXPECT_EQ(editor.rangeError, !on && c.offRangeError);
            // A change counts as applied when checking is off, or when it is on and no message was
            // shown. Only an applied change writes the legend "x" and sets changed.
            const bool applied = on ? QString(c.message).isEmpty() : true;
            EXPECT_EQ(editor.row(c.row).legend, applied ? "x" : "");
            EXPECT_EQ(editor.changed, applied);
        }
    }
}

TEST_F(LutEditorTest, NeighboursLieAtLeastOneClassApart) {
    // With slope 0.5 the step is 0.1, but the next From is one class (0.5)
    // above the new To, so that the two never save as the same class.
    Preferences.CheckLUTRangeValidity = "Y";
    LutEditor editor;
    openOver(editor, kTwoClasses);
    // The new To of row 1 is 20, so row 2's From becomes 20 + 0.5 = 20.5, one class higher.
    editor.entry = {-4.5, 20, 0xFF0000, "low"};
    editor.EvaluateMainGridChange(1);
    EXPECT_EQ(bounds(editor), QStringList({"-4.5-20.0", "20.5-117.5"}));
    EXPECT_TRUE(editor.fileSave());
    // 20 saves as (20 + 10) / 0.5 = 60, and 20.5 as 61.
    EXPECT_EQ(readAll(ClrName), kHeader + "11\t60\t0\t0\t255\tlow\r\n61\t255\t255\t0\t0\thigh\r\n");
}

TEST_F(LutEditorTest, TheCheckBoxWritesThePreference) {
    // The setting lives in the preference as "Y" or "N", and rangeChecking reads it back from
    // there.
    LutEditor::setRangeChecking(true);
    EXPECT_EQ(Preferences.CheckLUTRangeValidity, "Y");
    EXPECT_TRUE(LutEditor::rangeChecking());
    LutEditor::setRangeChecking(false);
    EXPECT_EQ(Preferences.CheckLUTRangeValidity, "N");
    EXPECT_FALSE(LutEditor::rangeChecking());
}

TEST_F(LutEditorTest, RowCountAnswers) {
    const struct {
        std::optional<QString> answer;
        int rows;
        bool changed;
    } cases[] = {
        {QStringLiteral("3"), 3, true},
        {QStringLiteral("0"), 1, true},
        {QStringLiteral("300"), 256, true},
        {QStringLiteral(""), 2, false},
        {std::nullopt, 2, false},
        {QStringLiteral("x"), 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.value_or("<cancel>").toStdString());
        reports().clear();
        LutEditor editor;
        openOver(editor, kTwoClasses);
        inputAnswer = c.answer;
        editor.rowsDefine();
        EXPECT_EQ(editor.classCount(), c.rows);
        EXPECT_EQ(editor.changed, c.changed);
        EXPECT_EQ(shown(),
                  c.answer == "x" ? QStringList({"FormLutEditor.mnuRowsDefine:Type mismatch"}) : QStringList());
    }
    // Whatever the current row count, the box always proposes 10.
    EXPECT_EQ(inputs.last(), "Number of rows (1-256):|Rows Define|10");
}

TEST_F(LutEditorTest, RowsDefineThreeSavesWhiteRowsOfClass20) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    inputAnswer = "3";
    editor.rowsDefine();
    // The new rows all share one class range, so rangeError is set. The file name and title stay
    // those of the loaded table.
    EXPECT_TRUE(editor.rangeError);
    EXPECT_EQ(editor.title(), "Color Table Editor - table");
    EXPECT_TRUE(editor.fileSave());
    // The new rows are white, and From and To "0.0" both save as class 20 under slope 0.5 and
    // intercept -10.
    EXPECT_EQ(readAll(ClrName),
              kHeader +
                  "20\t20\t255\t255\t255\t\r\n20\t20\t255\t255\t255\t\r\n"
                  "20\t20\t255\t255\t255\t\r\n");
}

TEST_F(LutEditorTest, InsertAppendRemoveAndClearKeepColoursWithTheirRows) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    // Selections count rows from 1. Inserting at row 2 puts a white row there and pushes "high"
    // down to row 3.
    editor.selFirst = 2;
    editor.selLast = 2;
    editor.rowsInsert();
    ASSERT_EQ(editor.classCount(), 3);
    EXPECT_EQ(editor.row(2).colour, 0xFFFFFF);
    EXPECT_EQ(editor.row(3).legend, "high");
    inputAnswer = "2";
    // Answering "2" appends two white rows: low, white, high, white, white.
    editor.rowsAppend();
    ASSERT_EQ(editor.classCount(), 5);
    EXPECT_EQ(editor.row(5).colour, 0xFFFFFF);
    editor.selFirst = 1;
    editor.selLast = 2;
    // Removing rows 1-2 leaves high, white, white.
    editor.rowsRemove();
    ASSERT_EQ(editor.classCount(), 3);
    EXPECT_EQ(editor.row(1).legend, "high");
    editor.selFirst = editor.selLast = 1;
    // Clearing resets the selected row to white, an empty legend and From "0.0".
    editor.rowsClear();
    EXPECT_EQ(editor.row(1).legend, "");
    EXPECT_EQ(editor.row(1).colour, 0xFFFFFF);
    EXPECT_EQ(editor.row(1).from, "0.0");
    EXPECT_TRUE(editor.changed);
}

TEST_F(LutEditorTest, FillLegendWritesTheShownBoundsAndTheUnit) {
    calibration = Calibration{1, 0};
    LutEditor editor;
    openOver(editor, kHeader + "10\t20\t0\t0\t0\t\r\n");
    // The answer is trimmed to "mm", and the legend becomes "shown From - shown To unit".
    inputAnswer = "  mm ";
    editor.fillLegend();
    EXPECT_EQ(editor.row(1).legend, "10 - 20 mm");
    // The title of the input box starts with a blank, and nothing is proposed.
    EXPECT_EQ(inputs.last(), "Display Units| Legend Fill|");
    EXPECT_TRUE(editor.changed);
    // A legend fill leaves rebuildDue unset, unlike the row dialog in
    // EditingARowThroughItsDialogs.
    EXPECT_FALSE(editor.rebuildDue);
}

TEST_F(LutEditorTest, FileNewThenSaveAsksForANameAndKeepsTheOldFile) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    inputAnswer = "4";
    editor.fileNew();
    EXPECT_EQ(editor.classCount(), 4);
    EXPECT_TRUE(editor.rangeError);
    // A new table starts unchanged even though its rows break the order.
    EXPECT_FALSE(editor.changed);
    EXPECT_EQ(editor.title(), "Color Table Editor - [new]");
    EXPECT_FALSE(editor.fileSave());
    EXPECT_EQ(nameAsked, 1);
    EXPECT_EQ(readAll(path("table.clr")), kTwoClasses);
    // The cancelled save created no file, and table.clr still holds the loaded bytes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"image.img", "table.clr"}));
}

TEST_F(LutEditorTest, ClosingAsksOnlyAfterChanges) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    // Nothing has changed yet, so no question is asked.
    EXPECT_TRUE(editor.queryClose());
    EXPECT_TRUE(questions.isEmpty());
    editor.changed = true;
    // Answering No closes without writing.
    answerYes = false;
    EXPECT_TRUE(editor.queryClose());
    EXPECT_EQ(questions, QStringList({"Color Table Exit|Color table has changed. Do you wish to save?"}));
    EXPECT_EQ(readAll(ClrName), kTwoClasses);
}

// Escape at the closing question backs out of the close: the rows stay as
// edited, nothing is written, and the next close asks again.
TEST_F(LutEditorTest, EscapeAtTheClosingQuestionKeepsTheRowsAsEdited) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    editor.rows[1].legend = QStringLiteral("very high");
    editor.changed = true;
    // The question is answered with Escape, so queryClose returns false.
    escapeAtClose = true;
    EXPECT_FALSE(editor.queryClose());
    EXPECT_TRUE(editor.changed);
    EXPECT_EQ(editor.row(2).legend, "very high");
    EXPECT_EQ(readAll(ClrName), kTwoClasses);
    escapeAtClose = false;
    // Answering Yes saves the edited rows and closes. The question has now been asked twice.
    answerYes = true;
    EXPECT_TRUE(editor.queryClose());
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(readAll(ClrName).contains("very high"));
}

TEST_F(LutEditorTest, ACancelledNameOrAFailedWriteKeepsTheWindowOpen) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    inputAnswer = "2";
    editor.fileNew();
    editor.changed = true;
    // A new table asks for a name; cancelling it keeps the window.
    EXPECT_FALSE(editor.queryClose());
    EXPECT_EQ(nameAsked, 1);
    // A name in a folder that does not exist cannot be written.
    chosenName = path("missing/t.clr");
    EXPECT_FALSE(editor.queryClose());
    EXPECT_TRUE(editor.changed);
    EXPECT_EQ(editor.title(), "Color Table Editor - [new]");
    // Exactly one report is shown, and it comes from SaveColorTable.
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().value(0).startsWith("FormLutEditor.SaveColorTable:"));
    chosenName = path("t.clr");
    // A writable name saves and lets the close go ahead.
    EXPECT_TRUE(editor.queryClose());
    EXPECT_TRUE(QFile::exists(path("t.clr")));
}

TEST_F(LutEditorTest, EditingARowThroughItsDialogs) {
    calibration = Calibration{1, 0};
    LutEditor editor;
    openOver(editor, kHeader + "0\t10\t1\t2\t3\ta\r\n11\t20\t4\t5\t6\tb\r\n");
    // A cancelled row dialog changes nothing.
    EXPECT_FALSE(editor.editRow(1, 1));
    EXPECT_EQ(rowDialogs, 1);
    EXPECT_FALSE(editor.changed);
    EXPECT_DOUBLE_EQ(editor.entry.To, 10);
    EXPECT_EQ(editor.entry.Color, 0x030201);
    rowAnswer = LutEntry{0, 12, 0x0000FF, "line\r\nbreak"};
    // The dialog's answer sets row 1's To to 12, so row 2's From follows at 13. The CRLF in the
    // legend becomes one blank, and rebuildDue is set.
    EXPECT_TRUE(editor.editRow(1, 4));
    EXPECT_EQ(bounds(editor), QStringList({"0-12", "13-20"}));
    EXPECT_EQ(editor.row(1).legend, "line break");
    EXPECT_TRUE(editor.changed);
    EXPECT_TRUE(editor.rebuildDue);
    // The swatch column opens the colour dialog on the row's colour.
    editor.changed = false;
    // Column 3 opens the colour dialog. A cancel leaves changed unset.
    EXPECT_FALSE(editor.editRow(2, 3));
    EXPECT_FALSE(editor.changed);
    colourAnswer = 0x00FF00;
    EXPECT_TRUE(editor.editRow(2, 3));
    // 394500 is 0x060504, row 2's colour from red 4, green 5, blue 6. Both calls start from it.
    EXPECT_EQ(colourAsked, QStringList({"394500|Select color", "394500|Select color"}));
    EXPECT_EQ(editor.row(2).colour, 0x00FF00);
    EXPECT_TRUE(editor.fileSave());
    // Row 1's colour 0x0000FF saves as red 255, and the chosen 0x00FF00 saves as green 255.
    EXPECT_EQ(readAll(ClrName), kHeader + "0\t12\t255\t0\t0\tline break\r\n13\t20\t0\t255\t0\tb\r\n");
}

TEST_F(LutEditorTest, DraggingAColourBarBorder) {
    calibration = Calibration{1, 0};
    const QByteArray table = kHeader + "0\t50\t0\t0\t0\t\r\n51\t100\t0\t0\t0\t\r\n101\t255\t0\t0\t0\t\r\n";
    // With calibration {1, 0}, To classes 50, 100 and 255 over a bar of 5556 twips give widths
    // 1100, 1100 and 3410. The borders therefore lie at 1100 and 2200.
    const std::vector<qint16> widths = ComputeBarWidths({50, 100, 255}, {1, 0}, 5556);
    ASSERT_EQ(widths, (std::vector<qint16>{1100, 1100, 3410}));
    const struct {
        const char *name;
        int down;
        double up;
        std::vector<int> left;  // the columns as the user left them
        bool checking;
        QStringList bounds;
        QStringList reports;
    } cases[] = {
        {"under 30 twips", 2200, 2220, {1100, 1120, 3410}, true, {"0-50", "51-100", "101-255"}, {}},
        {"left into class 2", 2200, 1540, {1100, 440, 3410}, true, {"0-50", "51-71", "72-255"}, {}},
        {"left of class 2's From, checking on",
         2200,
         1105,
         {1100, 5, 3410},
         true,
         {"0-50", "51-100", "101-255"},
         {"Incorrect starting value (From-Value is higher than To-Value of same row.)"}},
        {"the last border", 5610, 5000, {1100, 1100, 2800}, true, {"0-50", "51-100", "101-255"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports().clear();
        Preferences.CheckLUTRangeValidity = c.checking ? "Y" : "N";
        LutEditor editor;
        openOver(editor, table);
        editor.barReleased(c.down, c.up, widths, c.left, 5556);
        EXPECT_EQ(bounds(editor), c.bounds);
        EXPECT_EQ(shown(), c.reports);
        // Every release sets changed, even one that moves no bound.
        EXPECT_TRUE(editor.changed);  // also when nothing moved
    }
}

TEST_F(LutEditorTest, TheHistogramIsReadOncePerOpening) {
    LutEditor editor;
    openOver(editor, kTwoClasses);
    // The first call reads the histogram of image.img.
    editor.loadHistogram();
    writeFile(path("other.clr"), kHeader + "0\t1\t0\t0\t0\t\r\n");
    dialogRows = {path("other.clr"), path("image.img")};
    // fileOpen takes the new table and image from the options dialog rows. It leaves the table
    // unchanged but due for a rebuild.
    editor.fileOpen();
    EXPECT_EQ(editor.classCount(), 1);
    EXPECT_EQ(editor.title(), "Color Table Editor - other");
    EXPECT_FALSE(editor.changed);
    EXPECT_TRUE(editor.rebuildDue);
    editor.loadHistogram();
    // The second loadHistogram reads nothing, so image.img is read only once in all.
    EXPECT_EQ(histogramsRead, QStringList({path("image.img")}));
    // The calibration stays the one the editor opened with.
    EXPECT_EQ(calibrationsRead.size(), 1);
}

}  // namespace

// A file named with ESC, BEL, LF and a right-to-left override: the
// caption shows each as its escape, one line.
TEST_F(LutEditorTest, TheCaptionShowsAHostileNameAsItsEscapes) {
    const QByteArray kHostileName = "x\x1B]0;t\x07\n\xE2\x80\xAEgpj";
    LutEditor editor;
    writeFile(path("image.img"), "pixels");
    windowImage = path("image.img");
    // The table file is named with the raw bytes and holds an ordinary two-row table.
    windowTable = dir.filePath(QString::fromUtf8(kHostileName + ".clr"));
    writeFile(*windowTable, kTwoClasses);
    ASSERT_TRUE(editor.open());
    // The title must be the plain prefix plus ShownName of the raw name, and hasControlByte must
    // find no control byte in it.
    EXPECT_EQ(editor.title().toStdString(),
              ("Color Table Editor - " + ShownName(QString::fromUtf8(kHostileName))).toStdString());
    EXPECT_FALSE(hasControlByte(editor.title().toStdString())) << qPrintable(editor.title());
}

}  // namespace VELDRA_TEST_FILE
