// The legend definition editor without its window: loading, the File
// commands, saving and its failures, the closing check and the browse
// buttons, with every person's answer scripted.
#include "colour/legend_editor.h"
#include "../../engine/control_bytes.h"

#include "commands/browse_field.h"
#include "commands/command_seams.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/picker_choices.h"
#include "core/file_dialog.h"
#include "core/fonts.h"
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

// Keys in lower case, in another order, lines ending in LF only.
const QByteArray kHandMade =
    "type=3 Percentiles\n"
    "legtitle=Rain\n"
    "colorscheme=4 Red to Blue\n"
    "nrofcategories=20\n"
    "datamax=250\n"
    "legrange=2 UPPER\n"
    "textcolor=9\n"
    "font=Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/\n";

// The save writes all nine keys in this fixed order, with their own capitalisation and CRLF ends.
// DataMin, absent from kHandMade, becomes an empty line.
const QByteArray kHandMadeSaved =
    "Type=3 Percentiles\r\n"
    "NrOfCategories=20\r\n"
    "ColorScheme=4 Red to Blue\r\n"
    "LegRange=2 UPPER\r\n"
    "LegTitle=Rain\r\n"
    "DataMin=\r\n"
    "DataMax=250\r\n"
    "Font=Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/\r\n"
    "TextColor=9\r\n";

// Builds the legend-file editor on the shared EditorTest. The options dialog seam counts each
// opening and cancels unless openName is set, in which case that name goes into its first row.
// SetUp writes kHandMade as rain.leg and points LegName at it, and the rollbacks restore every
// legend global after each test.
class Legend : public EditorTest {
protected:
    void SetUp() override {
        saveTitle = " Save Legend File As...";
        EditorTest::SetUp();
        seams.replace(veldra::commands::optionsDialogRunner, [this](OptionsForm &form) {
            ++dialogs;
            if (!openName) return false;
            form.rows[0].text = *openName;
            return true;
        });
        write("rain.leg", kHandMade);
        LegName = path("rain.leg");
    }
    void write(const char *name, const QByteArray &bytes) const { writeFile(path(name), bytes); }

    QScopedValueRollback<QString> legName{LegName};
    QScopedValueRollback<QString> legType{LegType}, clrScheme{ClrScheme}, legRange{LegRange}, legTitle{LegTitle};
    QScopedValueRollback<QString> dataMin{LegDataMin}, dataMax{LegDataMax}, textFont{TextFont};
    QScopedValueRollback<qint16> categories{NrOfCategories}, textColor{TextColor};
    std::optional<QString> openName;
    int dialogs = 0;
};

// Holds the title and text of the closing question, joined by a bar as the recorded questions hold
// them; the text carries a CRLF after "changed.".
const QString kQuestion = QStringLiteral("Legend File Exit|Legend File has changed. \r\nDo you wish to save?");

// Entries 1 to 5 are the type list's numbers, and 0 is what LegendTypeEntry gives for a text with
// no usable type. A nullopt text leaves the box as it is, an empty QString clears it, and "4"
// fills it. Quartiles' hint is [4], so its box is hidden.
TEST(LegendTypeList, EachChoiceSetsTheCategoryHintAndBox) {
    struct Case {
        int entry;
        const char *hint;
        bool shown;
        std::optional<QString> text;
    } cases[] = {
        {1, "[2 - 255]", true, std::nullopt},
        {2, "", false, QString()},
        {3, "[2 - 100]", true, std::nullopt},
        {4, "[4]", false, QStringLiteral("4")},
        {5, "[2 - 255]", true, std::nullopt},
        {0, "", false, QString()},
    };
    for (const Case &c : cases) {
        const CategoryHint hint = LegendTypeHint(c.entry);
        EXPECT_EQ(hint.hint, c.hint) << c.entry;
        EXPECT_EQ(hint.shown, c.shown) << c.entry;
        EXPECT_EQ(hint.text, c.text) << c.entry;
    }
    // LegendTypeEntry takes the leading number of a type text. A number outside 1 to 5, no number
    // at all, or an empty text gives 0.
    EXPECT_EQ(LegendTypeEntry("4 Quartiles"), 4);
    EXPECT_EQ(LegendTypeEntry("5"), 5);
    EXPECT_EQ(LegendTypeEntry("6 Other"), 0);
    EXPECT_EQ(LegendTypeEntry("Percentiles"), 0);
    EXPECT_EQ(LegendTypeEntry(""), 0);
}

TEST_F(Legend, AHandMadeFileLoadsAndSavesAsTheNineLinesInOrder) {
    LegendEditor editor;
    // The loader reads lower-case keys in any order with LF ends. After the load saved equals
    // boxes, so nothing counts as changed.
    editor.load();
    EXPECT_EQ(editor.title(), "Legend File Editor - rain");
    EXPECT_EQ(editor.boxes[kLegendType], "3 Percentiles");
    EXPECT_EQ(editor.boxes[kLegendCategories], "20");
    EXPECT_EQ(editor.boxes[kLegendRange], "2 UPPER");
    EXPECT_EQ(editor.boxes[kLegendTextColor], "9");
    EXPECT_TRUE(editor.boxes[kLegendDataMin].isEmpty());
    EXPECT_EQ(editor.saved, editor.boxes);
    // A file that already has a name is saved without the name dialog and rewritten in the
    // nine-line form of kHandMadeSaved.
    EXPECT_TRUE(editor.fileSave());
    EXPECT_EQ(nameAsked, 0);
    EXPECT_EQ(readAll(path("rain.leg")), kHandMadeSaved);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Legend, SavingLeavesTheLegendParametersAlone) {
    LegendEditor editor;
    editor.load();
    editor.boxes[kLegendTitle] = QStringLiteral("Snow");
    // LegTitle is set to a marker after the load. The save writes the boxes only to the file, so
    // the global keeps the marker.
    LegTitle = QStringLiteral("kept");
    EXPECT_TRUE(editor.fileSave());
    EXPECT_EQ(LegTitle, "kept");
}

TEST_F(Legend, WithoutAReadableFileTheBoxesStayEmpty) {
    write("bad.leg", "Type=1\r\nNrOfCategories=many\r\n");
    // An empty name, a missing file and a file with a non-numeric category count each leave the
    // title without a name and every box empty. Only the bad number produces a report.
    for (const QString &name : {QString(), path("missing.leg"), path("bad.leg")}) {
        LegName = name;
        LegendEditor editor;
        editor.load();
        EXPECT_EQ(editor.title(), "Legend File Editor");
        EXPECT_EQ(editor.boxes, LegendFileValues{});
        EXPECT_EQ(editor.saved, LegendFileValues{});
    }
    EXPECT_EQ(shown().size(), 1);  // the reader's report of the bad number
}

TEST_F(Legend, AnUnknownTypeIsShownAsTheFirstType) {
    // Type 7 is past the list, so the box shows the first type. The other boxes, whose keys are
    // absent from the file, show 10 categories and scheme 3.
    write("seven.leg", "Type=7\r\n");
    LegName = path("seven.leg");
    LegendEditor editor;
    editor.load();
    EXPECT_EQ(editor.boxes[kLegendType], "1 Equal Intervals");
    EXPECT_EQ(editor.boxes[kLegendCategories], "10");
    EXPECT_EQ(editor.boxes[kLegendScheme], "3 Red to Green");
}

TEST_F(Legend, FileNewAsksForANameOnSaveAndACancelWritesNothing) {
    LegendEditor editor;
    editor.load();
    // File New clears both boxes and saved and keeps LegName. It also sets newLegend, so the next
    // save asks for a name.
    editor.fileNew();
    EXPECT_EQ(editor.title(), "Legend File Editor - [new]");
    EXPECT_EQ(editor.boxes, LegendFileValues{});
    EXPECT_EQ(editor.saved, LegendFileValues{});
    EXPECT_TRUE(editor.newLegend);
    EXPECT_EQ(LegName, path("rain.leg"));
    // chosenName is still empty, so the name dialog is cancelled. fileSave returns false, no file
    // is written and the title stays unchanged.
    EXPECT_FALSE(editor.fileSave());
    EXPECT_EQ(nameAsked, 1);
    EXPECT_EQ(readAll(path("rain.leg")), kHandMade);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"rain.leg"});
    EXPECT_EQ(editor.title(), "Legend File Editor - [new]");

    // With a name chosen, the save writes snow.leg, moves LegName to it and clears newLegend.
    // ColorScheme is written empty because File New emptied its box.
    chosenName = path("snow.leg");
    editor.boxes[kLegendType] = QStringLiteral("4 Quartiles");
    editor.boxes[kLegendCategories] = QStringLiteral("4");
    EXPECT_TRUE(editor.fileSave());
    EXPECT_EQ(LegName, path("snow.leg"));
    EXPECT_FALSE(editor.newLegend);
    EXPECT_EQ(editor.title(), "Legend File Editor - snow");
    EXPECT_TRUE(readAll(path("snow.leg")).startsWith("Type=4 Quartiles\r\nNrOfCategories=4\r\nColorScheme=\r\n"));
    EXPECT_EQ(readAll(path("rain.leg")), kHandMade);
}

TEST_F(Legend, ASaveWithoutAFileNameAsksForOne) {
    // With no file name the boxes stay empty and fileSave turns to the name dialog. Cancelling
    // that dialog reports nothing.
    LegName.clear();
    LegendEditor editor;
    editor.load();
    editor.boxes[kLegendType] = QStringLiteral("1 Equal Intervals");
    EXPECT_FALSE(editor.fileSave());
    EXPECT_EQ(nameAsked, 1);
    EXPECT_TRUE(shown().isEmpty());
    chosenName = path("named.leg");
    EXPECT_TRUE(editor.fileSave());
    EXPECT_TRUE(readAll(path("named.leg")).startsWith("Type=1 Equal Intervals\r\n"));
}

// The save dialog shows the legend files of the folder first: "*.leg",
// and those of the edited legend's own extension; not its images.
TEST_F(Legend, TheSaveDialogOffersLegendFilesFirst) {
    // snow.lgd carries the second legend extension; in every case none of the other three files
    // may match the first filter.
    write("snow.lgd", kHandMade);
    for (const char *other : {"a.img", "rain.clr", "notes.txt"}) write(other, "x");
    const struct {
        const char *edited;
        QStringList shown;
    } cases[] = {
        {"rain.leg", {"rain.leg"}},
        {"snow.lgd", {"rain.leg", "snow.lgd"}},
        {"", {"rain.leg"}},
    };
    for (const auto &c : cases) {
        // An empty edited name leaves LegName empty, so only "*.leg" is expected.
        LegName = *c.edited == 0 ? QString() : path(c.edited);
        LegendEditor editor;
        editor.load();
        saveRequest.reset();
        // fileSaveAs returns false because the name dialog is cancelled, but saveRequest still
        // records the filters the dialog was offered.
        EXPECT_FALSE(editor.fileSaveAs());
        ASSERT_TRUE(saveRequest) << c.edited;
        ASSERT_FALSE(saveRequest->filters.isEmpty());
        EXPECT_EQ(filesShown(dir.path(), saveRequest->filters.first()), c.shown) << c.edited;
    }
}

// Covers two failed writes: a value with a double quote is refused, and a folder that does not
// exist stops the write. Each gives one report from FormLegend.SaveLegendFile and leaves changed,
// saved and the title as they were. The title still names rain even when LegName points at
// snow.leg.
TEST_F(Legend, AFailedWriteKeepsTitleSavedTextsAndFlags) {
    LegendEditor editor;
    editor.load();
    const LegendFileValues saved = editor.saved;
    struct Case {
        const char *title;
        QString name;
        const char *message;
    } cases[] = {
        {"The \"best\" rain", path("rain.leg"), "A legend file value cannot hold a double quote: LegTitle."},
        {"Snow", path("no folder/snow.leg"), "Unable to write legend file "},
    };
    for (const Case &c : cases) {
        reports().clear();
        LegName = c.name;
        editor.boxes[kLegendTitle] = QString::fromUtf8(c.title);
        editor.changed = true;
        EXPECT_FALSE(editor.SaveLegendFile()) << c.title;
        ASSERT_EQ(reports().size(), 1u) << c.title;
        EXPECT_EQ(reports()[0].routine, "FormLegend.SaveLegendFile");
        EXPECT_TRUE(reports()[0].message.startsWith(QString::fromUtf8(c.message)))
            << reports()[0].message.toStdString();
        EXPECT_TRUE(editor.changed);
        EXPECT_EQ(editor.title(), "Legend File Editor - rain");
        EXPECT_EQ(editor.saved, saved);
    }
    // The first case aimed at rain.leg itself, yet the quote check kept the file as it was.
    EXPECT_EQ(readAll(path("rain.leg")), kHandMade);
}

// compareBoxes compares texts exactly, so a change in letter case alone counts as a change.
TEST_F(Legend, FileExitComparesEachBoxExactly) {
    LegendEditor editor;
    editor.load();
    editor.compareBoxes();
    EXPECT_FALSE(editor.changed);
    editor.boxes[kLegendRange] = QStringLiteral("2 upper");
    editor.compareBoxes();
    EXPECT_TRUE(editor.changed);
}

TEST_F(Legend, ClosingUnchangedAsksNothing) {
    LegendEditor editor;
    editor.load();
    EXPECT_TRUE(editor.queryClose());
    EXPECT_TRUE(questions.isEmpty());
    // After File New both the boxes and saved are empty, so they still match and no question is
    // asked.
    editor.fileNew();
    EXPECT_TRUE(editor.queryClose());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(Legend, ClosingWithAChangedBoxAsksHoweverTheWindowCloses) {
    // The fields are the answer, whether File New came first, the name chosen if one is asked,
    // whether queryClose lets the window close, and which file ends up holding Snow. No closes
    // without writing. Yes on a named file rewrites it. Yes on a new legend asks for a name, and a
    // cancelled name keeps the window open.
    struct Case {
        bool yes;
        bool isNew;
        std::optional<QString> name;
        bool closes;
        const char *written;  // the file that then holds "Snow", if any
    } cases[] = {
        {false, false, std::nullopt, true, nullptr},
        {true, false, std::nullopt, true, "rain.leg"},
        {true, true, std::nullopt, false, nullptr},
        {true, true, QStringLiteral("snow.leg"), true, "snow.leg"},
    };
    for (const Case &c : cases) {
        // Each case starts over: rain.leg is restored, snow.leg is removed, and the recorded
        // questions and name count are reset.
        write("rain.leg", kHandMade);
        QFile::remove(path("snow.leg"));
        LegName = path("rain.leg");
        questions.clear();
        nameAsked = 0;
        answerYes = c.yes;
        chosenName = c.name ? std::optional<QString>(path("snow.leg")) : std::nullopt;
        LegendEditor editor;
        editor.load();
        if (c.isNew) editor.fileNew();
        editor.boxes[kLegendTitle] = QStringLiteral("Snow");
        EXPECT_EQ(editor.queryClose(), c.closes) << c.yes << c.isNew;
        EXPECT_EQ(questions, QStringList{kQuestion});
        EXPECT_EQ(nameAsked, c.isNew && c.yes ? 1 : 0);
        const bool rainWritten = c.written && QByteArray(c.written) == "rain.leg";
        EXPECT_EQ(readAll(path("rain.leg")).contains("LegTitle=Snow\r\n"), rainWritten);
        EXPECT_EQ(QFile::exists(path("snow.leg")), c.written && !rainWritten);
        // changed ends false only when Yes was answered and the window closes, which happens after
        // a successful write.
        EXPECT_EQ(editor.changed, !c.yes || !c.closes);
    }
}

// Escape at the closing question backs out of the close: the boxes stay as
// edited, nothing is written, and the next close asks again.
TEST_F(Legend, EscapeAtTheClosingQuestionKeepsTheBoxesAsEdited) {
    write("rain.leg", kHandMade);
    LegName = path("rain.leg");
    LegendEditor editor;
    editor.load();
    editor.boxes[kLegendTitle] = QStringLiteral("Snow");
    escapeAtClose = true;
    EXPECT_FALSE(editor.queryClose());
    EXPECT_TRUE(editor.changed);
    EXPECT_EQ(editor.boxes[kLegendTitle], "Snow");
    EXPECT_EQ(readAll(path("rain.leg")), kHandMade);
    escapeAtClose = false;
    answerYes = false;
    // The second close asks the question again, and No then lets the window close, still without
    // writing.
    EXPECT_TRUE(editor.queryClose());
    EXPECT_EQ(questions, QStringList({kQuestion, kQuestion}));
    EXPECT_EQ(readAll(path("rain.leg")), kHandMade);
}

TEST_F(Legend, YesOnClosingWithAFailedWriteKeepsTheWindowOpen) {
    LegendEditor editor;
    editor.load();
    // The quote makes the save after Yes fail, so queryClose keeps the window open, leaves changed
    // set and shows the one report.
    editor.boxes[kLegendTitle] = QStringLiteral("a \"quoted\" title");
    EXPECT_FALSE(editor.queryClose());
    EXPECT_TRUE(editor.changed);
    EXPECT_EQ(shown().size(), 1);
    // A name that no longer exists is asked again before the write.
    editor.boxes[kLegendTitle] = QStringLiteral("Snow");
    QFile::remove(path("rain.leg"));
    chosenName = path("again.leg");
    // The quote is gone, so this save reaches again.leg and the window may close.
    EXPECT_TRUE(editor.queryClose());
    EXPECT_EQ(nameAsked, 1);
    EXPECT_TRUE(readAll(path("again.leg")).contains("LegTitle=Snow\r\n"));
}

TEST_F(Legend, FileOpenReadsTheChosenFileOrKeepsTheBoxes) {
    write("snow.leg", "Type=2 Unique Values\r\nLegTitle=Snow\r\n");
    write("bad.leg", "Type=1\r\nTextColor=red\r\n");
    LegendEditor editor;
    editor.load();
    editor.fileNew();
    // A cancelled open dialog changes nothing: the legend stays new and LegName keeps rain.leg.
    openName.reset();
    editor.fileOpen();  // cancelled
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(editor.newLegend);
    EXPECT_EQ(LegName, path("rain.leg"));

    openName = path("snow.leg");
    editor.fileOpen();
    EXPECT_FALSE(editor.newLegend);
    EXPECT_EQ(editor.title(), "Legend File Editor - snow");
    EXPECT_EQ(editor.boxes[kLegendType], "2 Unique Values");
    EXPECT_EQ(editor.boxes[kLegendTitle], "Snow");
    // A successful open replaces the boxes and saved together and clears newLegend.
    EXPECT_EQ(editor.saved, editor.boxes);

    const LegendFileValues before = editor.boxes;
    // A non-numeric TextColor fails the read, so the boxes and title stay as they were. LegName,
    // however, already names bad.leg, and the report comes from Legend.LoadLegendFile.
    openName = path("bad.leg");
    editor.fileOpen();
    EXPECT_EQ(editor.boxes, before);
    EXPECT_EQ(editor.title(), "Legend File Editor - snow");
    EXPECT_EQ(LegName, path("bad.leg"));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].routine, "Legend.LoadLegendFile");
}

TEST_F(Legend, TheTextColourButtonTakesAConfirmedColour) {
    LegendEditor editor;
    editor.load();
    // ColorChoice starts at 3 while the box holds 9; both globals are restored by their rollbacks.
    QScopedValueRollback<uint8_t> choice(ColorChoice, 3);
    QScopedValueRollback<bool> cancelled(EGACancelled);
    bool cancel = true;
    uint8_t offered = 99;
    // Copies the current pickers and replaces only the colour one, so the other pickers stay as
    // they were.
    auto pickers = *veldra::commands::rowPickers;
    pickers.colour = [&] {
        offered = ColorChoice;
        // A cancel is signalled through EGACancelled, and the box then keeps its text.
        if (cancel) {
            EGACancelled = true;
        } else {
            ColorChoice = 14;
        }
    };
    seams.replace(veldra::commands::rowPickers, pickers);
    editor.browseText();
    EXPECT_EQ(offered, 3);  // the picker's own choice, not the box's 9
    EXPECT_EQ(editor.boxes[kLegendTextColor], "9");
    cancel = false;
    // A confirmed choice of 14 is written into the box as text.
    editor.browseText();
    EXPECT_EQ(editor.boxes[kLegendTextColor], "14");
}

TEST_F(Legend, TheFontButtonRewritesTheBoxFromTheDialogsFont) {
    LegendEditor editor;
    editor.load();
    QStringList started;
    std::optional<QString> answer;
    auto pickers = *veldra::commands::rowPickers;
    pickers.font = [&](const QString &start) {
        started << start;
        return answer;
    };
    seams.replace(veldra::commands::rowPickers, pickers);
    // Normalises a font text: it parses the text with a default size of 8 and every style off,
    // then writes it back in the full name/size/flags form.
    auto normal = [](const QString &text) {
        QString name;
        qint16 size = 8;
        bool s = false, u = false, i = false, b = false;
        FontFromText(text, name, size, s, u, i, b);
        return FontToText(name, size, s, u, i, b);
    };
    // This text gives only the name, the size and Bold. On cancel the box is rewritten from the
    // dialog's font, so the missing flags are filled in.
    editor.boxes[kLegendFont] = QStringLiteral("No Such Font/12/Bold/");
    editor.browseFont();  // cancelled: the box describes the dialog's font
    EXPECT_EQ(started.last(), "No Such Font/12/Bold/");
    EXPECT_EQ(editor.boxes[kLegendFont], normal("No Such Font/12/Bold/"));
    EXPECT_TRUE(editor.boxes[kLegendFont].contains("/12/NoStrikeThru/NoUnderline/NoItalic/Bold/"));
    answer = QStringLiteral("Serif/9/NoStrikeThru/NoUnderline/Italic/NoBold/");
    editor.browseFont();
    EXPECT_EQ(editor.boxes[kLegendFont], *answer);
    // An empty box opens on the font the dialog last showed.
    editor.boxes[kLegendFont].clear();
    answer.reset();
    editor.browseFont();
    EXPECT_EQ(started.last(), "Serif/9/NoStrikeThru/NoUnderline/Italic/NoBold/");
    EXPECT_EQ(editor.boxes[kLegendFont], normal("Serif/9/NoStrikeThru/NoUnderline/Italic/NoBold/"));
    EXPECT_TRUE(shown().isEmpty());
}

}  // namespace

// A file named with ESC, BEL, LF and a right-to-left override: the
// caption shows each as its escape, one line.
TEST_F(Legend, TheCaptionShowsAHostileNameAsItsEscapes) {
    const QByteArray kHostileName = "x\x1B]0;t\x07\n\xE2\x80\xAEgpj";
    LegName = dir.filePath(QString::fromUtf8(kHostileName + ".leg"));
    writeFile(LegName, kHandMade);
    LegendEditor editor;
    editor.load();
    // The caption is the prefix plus ShownName of the file's stem, and no control byte may remain
    // in it.
    EXPECT_EQ(editor.title().toStdString(),
              ("Legend File Editor - " + ShownName(QString::fromUtf8(kHostileName))).toStdString());
    EXPECT_FALSE(hasControlByte(editor.title().toStdString())) << qPrintable(editor.title());
}

}  // namespace VELDRA_TEST_FILE
