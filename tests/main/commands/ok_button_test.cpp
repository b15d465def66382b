/*
 * Drives the options dialog's OK press through pressOk on a CommandBench fixture: setRow fills
 * rows, and OkHooks record focus, beeps and colour marks into the fixture. Before each press a
 * test clears the fixture's reports, questions and counters and sets answerYes for any overwrite
 * question. After the press it checks the return of ok(), the global OptionsOK and the single
 * report's message and routine. The row pickers are replaced so that a browse only increments
 * browsed, and a temporary file `existing` gives the file rows something that really is on disk.
 * The File Save Bitmap and Cancel tests go through SelectOptions and pressCancel instead.
 */
#include "commands/browse_field.h"

#include "command_fixture.h"
#include "commands/option_sets.h"
#include "core/shown_name.h"
#include "core/whole_file.h"
#include "named_command.h"

#include <QFile>
#include <QTemporaryDir>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// The fixture's counters are plain members, so a test that presses OK more than once resets them
// by hand between presses.
class OkButton : public CommandBench {
protected:
    // The file `existing`, and any file the tests create, lives in this directory and goes with it
    // when the fixture ends.
    QTemporaryDir dir;
    QString existing;
    // Counts calls to either replaced row picker, so a test can tell whether the OK press started
    // a browse for a failing row.
    int browsed = 0;
    // Row indexes handed to the focus hook, in call order; the tests read the last one.
    std::vector<int> focused;
    int beeps = 0;
    // Each colour the mark hook set, paired with its row index, in call order.
    std::vector<std::pair<int, FieldColour>> marks;
    // Backing strings for the rows: SetupOptionField gets a pointer into this vector, so it is
    // sized once in SetUp, because resizing it later could move the strings those pointers name.
    std::vector<QString> values;

    void SetUp() override {
        CommandBench::SetUp();
        existing = dir.filePath("have.img");
        // Opening the file for writing creates it empty on disk; the QFile is a temporary, so it
        // is closed at the end of the statement.
        QFile(existing).open(QIODevice::WriteOnly);
        seams.replace(rowPickers, *rowPickers);
        // A file browse returns no selection, so it never changes a row's text and only the
        // counter records it.
        rowPickers->files = [this](const RowFileRequest &) -> std::optional<QStringList> {
            ++browsed;
            return std::nullopt;
        };
        rowPickers->colour = [this] { ++browsed; };
        // Every test starts with the first row not required to name a file; the first-row tests
        // turn this on themselves.
        SetField1isFile(false);
        values.resize(8);
    }
    void TearDown() override { CommandBench::TearDown(); }
    // Stores the text in values[k] and sets up row k, labelled "Row", with that string as its
    // variable; k must stay below 8, the size of values.
    void setRow(int k, OptionTypeCode type, const QString &text) {
        values[std::size_t(k)] = text;
        SetupOptionField(k, "Row", &values[std::size_t(k)], type, "");
    }
    // Presses OK with hooks that record into the fixture, and returns whether the dialog would
    // close.
    bool ok() {
        OkHooks hooks;
        hooks.focus = [this](int k) { focused.push_back(k); };
        hooks.beep = [this] { ++beeps; };
        hooks.mark = [this](int k, FieldColour c) { marks.push_back({k, c}); };
        // Browse goes to the real BrowseField, and the cases that expect a browse rely on it
        // reaching the replaced pickers and being counted in browsed.
        hooks.browse = [](int k) { BrowseField(k); };  // as the window hands it in
        return veldra::commands::pressOk(hooks);
    }
};

}  // namespace

// Row 0 always holds a valid string, so row 1 alone decides each outcome: for example, IntegerType
// "1.0" stays open with message 8624 and no browse, while "-3" closes with no report.
TEST_F(OkButton, EachFailingTypeDoesItsOwnThing) {
    struct Case {
        OptionTypeCode type;
        const char *text;  // "$" stands for an existing file
        bool closes;
        bool browses;
        int message;  // 0: none
        bool asked;
    } cases[] = {
        {IntegerType, "1.0", false, false, 8624, false},
        {IntegerType, "-3", true, false, 0, false},
        {LineType, "10", false, false, 8625, false},
        {LineType, "9", true, false, 0, false},
        {EGAtype, "16", false, true, 8621, false},
        {ExistFileType, "gone.img", false, true, 0, false},
        {FileType, "gone.img", false, true, 8622, false},
        {NewFileType, "$", false, true, 8628, false},
        {NoExistFileType, "$", true, false, 0, true},
        {YesNoType, "X", true, false, 0, false},
        {StringType, "%DIR%/a.img", true, false, 0, false},
        {RealType, "x", false, false, 8623, false},
        {FontType, "", false, false, 8629, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " " << c.text);
        ClearOptionRows();
        reports().clear();
        questions.clear();
        browsed = beeps = 0;
        answerYes = true;
        setRow(0, StringType, "first");
        // "$" is replaced by the full path of `existing`, so the NewFileType and NoExistFileType
        // rows meet a file that really exists.
        setRow(1, c.type, QString::fromLatin1(c.text).replace("$", existing));
        // The return value and the global OptionsOK must agree in every case.
        EXPECT_EQ(ok(), c.closes);
        EXPECT_EQ(OptionsOK, c.closes);
        EXPECT_EQ(browsed > 0, c.browses);
        EXPECT_EQ(!questions.empty(), c.asked);
        // A case with a message must show exactly one report, titled with the form's caption.
        if (c.message) {
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_EQ(reports()[0].message, GetText(qint16(c.message)));
            EXPECT_EQ(reports()[0].routine, FormOpts().caption);
        } else {
            EXPECT_TRUE(reports().empty());
        }
    }
}

// With answerYes false, the single question about the existing file to create is text 8300, and OK
// does not close.
TEST_F(OkButton, OverwriteQuestionNoKeepsTheDialogOpen) {
    setRow(0, NoExistFileType, existing);
    answerYes = false;
    EXPECT_FALSE(ok());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], GetText(8300));
}

// A file to create that a display window shows is refused at OK, before
// any question to overwrite it, where the program's own save of the row's
// kind would refuse it; a window's file of the row's own kind, another
// file, or a row whose save is not the program's, is asked as before.
TEST_F(OkButton, AFileAWindowShowsIsRefusedBeforeTheOverwriteQuestion) {
    // A second real file that no window shows.
    const QString other = dir.filePath("other.bmp");
    QFile(other).open(QIODevice::WriteOnly);
    QStringList kindsAsked;
    // A window shows `existing` as an image; any file a window shows as a
    // picture (BmpName) is left out by the kind.
    seams.replace(filesWindowsShow, [&](const QStringList &kinds) {
        // Keeps the kinds the OK press passed, so the test can check that the row's saved kind
        // reached the window query.
        kindsAsked = kinds;
        return QStringList{existing};
    });
    // The second case names `existing` through a path containing "./", so it is refused only if
    // the file, not the raw text, is compared.
    const struct {
        const char *name;
        QString text;
        QString savedKind;
        bool refused;
    } cases[] = {
        {"shown", existing, "BmpName", true},
        {"shown, by another spelling", dir.path() + "/./have.img", "BmpName", true},
        {"not shown", other, "BmpName", false},
        {"not the program's save", existing, QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports().clear();
        questions.clear();
        kindsAsked.clear();
        answerYes = true;
        setRow(0, NoExistFileType, c.text);
        // An empty savedKind is the case whose save is not the program's; kindsAsked is checked
        // only for the other cases.
        SetOptionRowSavedKind(0, c.savedKind);
        EXPECT_EQ(ok(), !c.refused);
        // A refused file is never asked about; each other case meets exactly one overwrite
        // question, answered Yes.
        EXPECT_EQ(questions.size(), c.refused ? 0u : 1u);
        if (!c.savedKind.isEmpty()) {
            EXPECT_EQ(kindsAsked, QStringList{c.savedKind});
        }
        if (c.refused) {
            ASSERT_EQ(reports().size(), 1u);
            // The refusal names the file by ShownName of the typed text, followed by ": " and text
            // 8460.
            EXPECT_EQ(reports()[0].message, ShownName(c.text) + QStringLiteral(": ") + GetText(8460));
            EXPECT_EQ(reports()[0].routine, FormOpts().caption);
        } else {
            EXPECT_TRUE(reports().empty());
        }
    }
}

// File Save Bitmap's dialog: a file a window shows, typed in, is refused at
// OK without the overwrite question, and the person can only cancel.
TEST_F(OkButton, TheBitmapSaveRefusesAShownFileBeforeAsking) {
    // Every window shows `existing`, whatever kinds are asked.
    seams.replace(filesWindowsShow, [this](const QStringList &) { return QStringList{existing}; });
    bool okClosed = true;
    // Stands in for the person: types the shown file into row 0, runs the real OK check with empty
    // hooks, and copies its verdict into the fixture's pressOk flag.
    user = [&](OptionsForm &form) {
        form.rows[0].text = existing;
        okClosed = veldra::commands::pressOk({});
        // The dialog stays open: the person cancels it.
        pressOk = okClosed;
    };
    // SelectOptions yields nothing when the dialog ends without OK; the dialog was shown once and
    // no overwrite question came.
    EXPECT_FALSE(SelectOptions(NamedCall(QStringLiteral("File Save Bitmap"))));
    EXPECT_EQ(dialogShown, 1);
    EXPECT_FALSE(okClosed);
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, ShownName(existing) + QStringLiteral(": ") + GetText(8460));
}

// Blank text in a row that must name a file is refused without a report, with only a red mark on
// row 0; a real file then lets OK close.
TEST_F(OkButton, FirstRowMustNameAFile) {
    SetField1isFile(true);
    setRow(0, StringType, "   ");
    EXPECT_FALSE(ok());
    EXPECT_TRUE(reports().empty());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, 0);
    EXPECT_EQ(int(marks[0].second), int(FieldColour::Red));
    values[0] = existing;
    setRow(0, StringType, existing);
    EXPECT_TRUE(ok());
}

// Unlike the blank case, a missing file gets one report, the path followed by text 8711, plus a
// beep, a red mark and focus back on row 0.
TEST_F(OkButton, FirstRowNamingAMissingFileSaysWhichFile) {
    SetField1isFile(true);
    const QString missing = dir.filePath("gone.img");
    setRow(0, ExistFileType, missing);
    EXPECT_FALSE(ok());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, missing + GetText(8711));
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(int(marks[0].second), int(FieldColour::Red));
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back(), 0);
    EXPECT_FALSE(OptionsOK);
}

// Row 3 holds text an integer row refuses, yet once it is hidden OK closes.
TEST_F(OkButton, HiddenRowsAreNotHeldAgainstTheDialog) {
    setRow(0, StringType, "a");
    setRow(3, IntegerType, "bad");
    FormOpts().rows[3].visible = false;
    EXPECT_TRUE(ok());
}

// The comma is refused before any file check, so no browse starts for the file that does not
// exist.
TEST_F(OkButton, ACommaInARowOfOneValueIsRefused) {
    setRow(0, ExistFileType, "a,b.img");
    EXPECT_FALSE(ok());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reports()[0].message.contains("comma"));
    EXPECT_EQ(browsed, 0);
}

TEST_F(OkButton, AWildcardInAFileToCreateIsRefusedEvenWhenFilesMatchIt) {
    // "*.img" matches have.img: without the refusal the overwrite question
    // would come, and Yes would create a file named "*.img".
    for (const auto type : {NoExistFileType, NewFileType}) {
        reports().clear();
        questions.clear();
        browsed = 0;
        answerYes = true;
        // Both types get a pattern that matches have.img in the temporary directory.
        setRow(0, type, dir.filePath("*.img"));
        EXPECT_FALSE(ok());
        EXPECT_TRUE(questions.empty());
        EXPECT_FALSE(OptionsOK);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].message, wildcardRefusedMessage());
        EXPECT_EQ(browsed, 0);
        // checkField on its own colours the same text Blue, so the refusal and its message come
        // from the OK press.
        EXPECT_EQ(checkField(type, FormOpts().rows[0].text, checkContextOf(FormOpts().rows[0])).colour,
                  FieldColour::Blue);
    }
    // Although Yes was the prepared answer, no file named "*.img" was made.
    EXPECT_FALSE(QFile::exists(dir.filePath("*.img")));
}

// A coordinate-pair row closes on two numbers, or on empty or blank text, which OK rewrites to
// "0,0"; one value, three values, letters or a semicolon fail with message 8623 and keep the text
// unchanged, while "%X%,%Y%" passes as typed.
TEST_F(OkButton, CornerRowsMustHoldXCommaY) {
    struct Case {
        const char *text;
        bool closes;
        const char *after;
    } cases[] = {{"100.5,200", true, "100.5,200"},
                 {"", true, "0,0"},
                 {"  ", true, "0,0"},
                 {"100", false, "100"},
                 {"1,2,3", false, "1,2,3"},
                 {"a,b", false, "a,b"},
                 {"1;2", false, "1;2"},
                 {"%X%,%Y%", true, "%X%,%Y%"}};
    for (const auto &c : cases) {
        reports().clear();
        setRow(0, StringType, c.text);
        SetOptionRowCoordinatePair(0, true);
        EXPECT_EQ(ok(), c.closes) << c.text;
        EXPECT_EQ(FormOpts().rows[0].text, QString::fromLatin1(c.after));
        if (!c.closes) {
            ASSERT_EQ(reports().size(), 1u) << c.text;
            EXPECT_EQ(reports()[0].message, GetText(8623));
        }
    }
}

// Cancel always clears OptionsOK; BatchMode 2 and 8 become 4, while 0, 1 and 4 stay as they were.
TEST_F(OkButton, CancelHaltsAPlayingOrDebuggedBatch) {
    struct Case {
        int16_t before, after;
    } cases[] = {{0, 0}, {1, 1}, {2, 4}, {8, 4}, {4, 4}};
    for (const auto &c : cases) {
        BatchMode = c.before;
        OptionsOK = true;
        pressCancel();
        EXPECT_FALSE(OptionsOK);
        EXPECT_EQ(BatchMode, c.after);
    }
}

}  // namespace VELDRA_TEST_FILE
