// The project model and its file: taking commands off function lists,
// placeholders, per-window states, and reading and writing project files
// (CR LF and LF, sections in any order, hand-written oddities, languages).
#include "projects/project_model.h"
#include "projects/project_file.h"

#include "commands/current_command.h"
#include "core/command_names.h"
#include "core/language.h"
#include "message_recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Clears the project's globals around a test.
class ProjectModelTest : public ::testing::Test {
protected:
    // Both SetUp and TearDown clear the globals that reading fills outside the model:
    // ProjectVariables, ItemCaptions and the ProjectChanged flag. Without the reset, variables or
    // captions from one test would appear in the next.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Static because it touches only globals and no fixture member.
    static void reset() {
        ProjectVariables.clear();
        ItemCaptions.clear();
        ProjectChanged = false;
    }

    // Reads the file text into a model of `windows` windows.
    bool read(const QByteArray &text, int windows = 1) {
        // The window count must be set before reading, because a [WindowN] block numbered beyond
        // it ends the settings (see WindowBlockBeyondTheGridEndsTheSettings).
        model.SetWindowCount(windows);
        // Every call writes the same p.prj in the fixture's temporary folder and overwrites the
        // previous text, so a test may read more than once.
        const QString path = dir.filePath(QStringLiteral("p.prj"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // Hands back ProjectRead's answer. A file without a usable [Parameters] section gives
        // false and a report.
        return ProjectRead(path, model);
    }

    // Puts CR LF after every line, the last one included: {"a", "b"} gives "a\r\nb\r\n". The
    // byte-for-byte save test depends on that final line end.
    static QByteArray crlf(const QStringList &lines) {
        QByteArray bytes;
        for (const QString &line : lines) bytes += line.toUtf8() + "\r\n";
        return bytes;
    }

    // Everything written during a test goes away with this folder when the fixture is destroyed.
    QTemporaryDir dir;
    ProjectModel model;
    // Catches each reported message for the life of the fixture; tests count and inspect them
    // through messages.messages.
    MessageRecorder messages;
};

// The interface language for the length of a test.
class LanguageScope {
public:
    // The offset is set first and the function names are loaded after it, so TranslateFunctionName
    // answers in the new language.
    explicit LanguageScope(const QString &language) {
        SetLanguageOffset(language);
        LoadFunctionNames();
    }
    // The destructor always goes back to English, whatever language was in effect before the scope
    // began.
    ~LanguageScope() {
        SetLanguageOffset(QStringLiteral("English"));
        LoadFunctionNames();
    }
};

// ---------------------------------------------------------------------------
// Function lists

TEST(ParseFunctionAndParameters, TakesCommandsOffOneByOne) {
    // Each case is one list, the first command expected off it, and the text that should remain in
    // the list.
    struct Case {
        const char *list;
        const char *name;
        // The "(kept)" check works because params is preset to that text before each call.
        const char *params;  // expected; "(kept)" when unassigned
        const char *rest;
    };
    // With quotes, the parameters come back without them and the rest keeps its leading blank.
    // Without quotes, or with an unclosed quote, params is left untouched and the list resumes
    // after the next comma: "File Open Image,a.img,0" leaves "0".
    const Case cases[] = {
        {R"(File Open Image,"a.img,0,0,0,0,x.clr", Draw Text,"1,2,Hi")",
         "File Open Image",
         "a.img,0,0,0,0,x.clr",
         R"( Draw Text,"1,2,Hi")"},
        {R"(Draw Text,"1,2,Hi")", "Draw Text", "1,2,Hi", ""},
        {R"(View Redraw, "")", "View Redraw", "", ""},
        {"File Open Image,a.img,0", "File Open Image", "(kept)", "0"},
        {"View Redraw", "View Redraw", "(kept)", ""},
        {R"(Draw Text,"unclosed, x)", "Draw Text", "(kept)", " x"},
    };
    // The list is consumed in place, so each case starts from a fresh copy.
    for (const Case &c : cases) {
        QString list = QString::fromUtf8(c.list);
        QString name;
        QString params = QStringLiteral("(kept)");
        ASSERT_TRUE(ParseFunctionAndParameters(list, name, params)) << c.list;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.list;
        EXPECT_EQ(params, QString::fromUtf8(c.params)) << c.list;
        EXPECT_EQ(list, QString::fromUtf8(c.rest)) << c.list;
    }
}

// An empty list, or a list whose name before the first comma is empty, gives false.
TEST(ParseFunctionAndParameters, EmptyListOrNameGivesFalse) {
    QString name = QStringLiteral("n");
    QString params = QStringLiteral("p");
    QString empty;
    EXPECT_FALSE(ParseFunctionAndParameters(empty, name, params));
    QString noName = QStringLiteral(",\"x\"");
    EXPECT_FALSE(ParseFunctionAndParameters(noName, name, params));
    // A failed call leaves params exactly as it found it.
    EXPECT_EQ(params, QStringLiteral("p"));
}

// A window is handed each field of an item without the blanks around it,
// the commas where they stand.
TEST(ItemParameterFields, DropTheBlanksAroundEachField) {
    // Blanks and tabs are trimmed only at the ends of each field; inner blanks stay ("c  d.clr").
    // Empty fields keep their commas, so " , " becomes "," and field positions stay in line.
    const struct {
        const char *params, *handed;
    } cases[] = {
        {"i1.img, , ramp.clr", "i1.img,,ramp.clr"},
        {" a.img ,0,0,0,0,\tx.clr\t", "a.img,0,0,0,0,x.clr"},
        {"10, 20, Main road ", "10,20,Main road"},
        {"a b.img,c  d.clr", "a b.img,c  d.clr"},
        {"", ""},
        {" , ", ","},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemParameterFields(QString::fromUtf8(c.params)), QString::fromUtf8(c.handed)) << c.params;
}

// ---------------------------------------------------------------------------
// Placeholders

TEST_F(ProjectModelTest, FillVariablesTakesPartsInTurnAndReportsTheThirdOccurrence) {
    // %Y% appears three times but its substitution below has only two parts; %M% comes last.
    QString parameters = QStringLiteral("%Y%/a.img,%Y%/b.img,%Y%/c.img,%M%");
    // "d1 * d2" is split at "*" into parts handed out in turn: the first %Y% gets d1 and the
    // second gets d2. The third has no part left, so FillVariables reports it, returns false and
    // stops before reaching M.
    EXPECT_FALSE(FillVariables(QStringLiteral("Y=2001=d1 * d2, M=3=03"), parameters));
    EXPECT_EQ(parameters, QStringLiteral("d1/a.img,d2/b.img,%Y%/c.img,%M%"));  // M not applied
    ASSERT_EQ(messages.messages.size(), 1);
    // The report carries the routine label of the form that owns the placeholder work.
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("FormProject.FillVariables")));
}

// Without "*", the whole substitution replaces each occurrence of its placeholder.
TEST_F(ProjectModelTest, FillVariablesWithoutStarReplacesEveryOccurrence) {
    struct Case {
        const char *choices;
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {" YEAR=2001=y2001", "%YEAR%/a_%YEAR%.img", "y2001/a_y2001.img"},
        // A substitution holding its own placeholder is not replaced again.
        {" A=1=x%A%x", "%A%,%A%", "x%A%x,x%A%x"},
        // Entries after the first keep their blank, which parsing removes.
        {" YEAR=2001=2001, MONTH=3=03", "r%YEAR%%MONTH%.img", "r200103.img"},
        // An entry without a substitution ends the work.
        {" A=1=, B=2=b", "%A%%B%", "%A%%B%"},
        // Placeholders are matched in exact letter case.
        {" year=1=x", "%YEAR%", "%YEAR%"},
    };
    for (const Case &c : cases) {
        QString parameters = QString::fromUtf8(c.before);
        EXPECT_TRUE(FillVariables(QString::fromUtf8(c.choices), parameters)) << c.choices;
        EXPECT_EQ(parameters, QString::fromUtf8(c.after)) << c.choices;
    }
    // None of these cases is an error, so nothing is reported.
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST(ProjectLegendTitle, CaptionThenNameAndValueOfEveryEntry) {
    // Each entry contributes only its name and value; the substitution after the second "=" is
    // dropped, so "Year=2001=y01" gives "Year=2001".
    EXPECT_EQ(ProjectLegendTitle(QStringLiteral("Rain"), QStringLiteral("Year=2001=y01, Month=3=03")),
              QStringLiteral("Rain,Year=2001,Month=3"));
    // Empty choices leave the caption alone, with no trailing comma.
    EXPECT_EQ(ProjectLegendTitle(QStringLiteral("Rain"), QString()), QStringLiteral("Rain"));
}

// ---------------------------------------------------------------------------
// States per window

TEST_F(ProjectModelTest, StatesFollowItemsAndWindows) {
    // Each window keeps one comma-separated string of Y/N states, one per item. LegendSettingsAdd
    // appends an "N" to every window's string after each item is added.
    model.SetWindowCount(3);
    model.ProjectAdd(QStringLiteral("Rain"), QStringLiteral("View Redraw,\"\""));
    model.LegendSettingsAdd();
    EXPECT_EQ(model.LegendSettings, QStringList({"N", "N", "N"}));
    model.ProjectAdd(QStringLiteral("Roads"), QStringLiteral("View Redraw,\"\""));
    model.LegendSettingsAdd();
    // Window numbers are 1-based, while LegendSettings is indexed from 0: window 2 is entry 1.
    model.LegendSettingsSave(2, {true, false});
    model.LegendSettingsSave(3, {false, true});
    // A choice is kept per window and per item: here window 3, item 1.
    model.SetChoice(3, 1, QStringLiteral("Y=1=1"));
    EXPECT_EQ(model.LegendSettings, QStringList({"N,N", "Y,N", "N,Y"}));
    // Window 2 leaves: window 3's states and choices move down.
    model.RemoveWindow(2);
    // Entry 1 now holds what was window 3's "N,Y".
    EXPECT_EQ(model.LegendSettings, QStringList({"N,N", "N,Y"}));
    EXPECT_EQ(model.Choice(2, 1), QStringLiteral("Y=1=1"));
    // A missing entry leaves the box as it was.
    std::vector<bool> checked{true, true};
    // Window 1 now has a state for item 0 only.
    model.LegendSettings[0] = QStringLiteral("N");
    // Box 0 takes "N" and becomes false; box 1 has no entry and stays true.
    model.LegendSettingsLoad(1, checked);
    EXPECT_EQ(checked, (std::vector<bool>{false, true}));
    // Removing item 0 drops its state from every window: "N" becomes "" and "N,Y" becomes "Y". The
    // choice held for item 1 moves to item 0.
    model.RemoveItem(0);
    EXPECT_EQ(model.LegendSettings, QStringList({"", "Y"}));
    EXPECT_EQ(model.Choice(2, 0), QStringLiteral("Y=1=1"));
}

TEST(ProjectGrid, SixWindowsTwoAcrossThreeDownRightOfTheProjectWindow) {
    // By the expected numbers: 200 is taken at the left, so each cell is (1000 - 200) / 2 = 400
    // wide and 600 / 3 = 200 high. Cells are laid out row by row, left to right.
    const std::vector<ProjectCell> cells = ProjectGridCells(1000, 600, 200, 2, 3, 6);
    ASSERT_EQ(cells.size(), 6u);
    const int expected[6][2] = {{200, 0}, {600, 0}, {200, 200}, {600, 200}, {200, 400}, {600, 400}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(cells[k].left, expected[k][0]) << k;
        EXPECT_EQ(cells[k].top, expected[k][1]) << k;
        EXPECT_EQ(cells[k].width, 400);
        EXPECT_EQ(cells[k].height, 200);
    }
    // By these checks, an out-of-range side becomes 1 rather than the nearest limit: 0 and 40 both
    // give 1, while 36 stays.
    EXPECT_EQ(ClampGridSide(0), 1);
    EXPECT_EQ(ClampGridSide(40), 1);
    EXPECT_EQ(ClampGridSide(36), 36);
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(ProjectModelTest, ParametersHeaderOnTheLastLineCountsAsAbsent) {
    // A [Parameters] header with no line after it is treated as no section. The read fails with
    // one report and leaves the model without items.
    EXPECT_FALSE(read(crlf({"[Variables]", "[Y]", "1,1", "[Parameters]"})));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Required section [Parameters] not found in project file"));
    EXPECT_EQ(model.ItemCount(), 0);
}

// Header names are matched in any letter case, yet "[settings]" does not close the variables.
TEST_F(ProjectModelTest, LowerCaseHeadersAreFoundButDoNotEndVariables) {
    ASSERT_TRUE(read(crlf(
        {"[parameters]", "Rain,View Redraw,\"\"", "", "[Variables]", "[YEAR]", "2001,y01", "[settings]", "2002,y02"})));
    ASSERT_EQ(model.ItemCount(), 1);
    // "[settings]" starts a variable of that name; its reader finds it too.
    ASSERT_EQ(ProjectVariables.size(), 2);
    EXPECT_EQ(ProjectVariables[0].Name, QStringLiteral("YEAR"));
    EXPECT_EQ(ProjectVariables[1].Name, QStringLiteral("settings"));
    EXPECT_EQ(ProjectVariables[1].Values, QStringList({"2002"}));
}

// Here "[Settings]" in its usual case closes the variables at once. Window 1's "Rain, Y" line sets
// the first state.
TEST_F(ProjectModelTest, VariablesFollowedBySettingsMakeNoVariableNamedSettings) {
    ASSERT_TRUE(
        read(crlf({"[Parameters]", "Rain,View Redraw,\"\"", "[Variables]", "[Settings]", "[Window1]", "Rain, Y, "})));
    EXPECT_TRUE(ProjectVariables.isEmpty());
    EXPECT_EQ(model.LegendSettings, QStringList({"Y"}));
}

TEST_F(ProjectModelTest, VariableValuesAndSubstitutions) {
    // "9,orphan" comes before any variable header and is ignored. Fields are trimmed and a third
    // field is dropped. Comment and blank lines are skipped, and "2002," gives an empty
    // substitution.
    ASSERT_TRUE(read(crlf({"[Variables]",
                           "9,orphan",
                           "[YEAR]",
                           "2001 , y2001 , dropped",
                           "; a comment",
                           "",
                           "2002,",
                           "[MONTH]",
                           "3,03",
                           "[Parameters]",
                           "Rain,View Redraw,\"\""})));
    ASSERT_EQ(ProjectVariables.size(), 2);
    EXPECT_EQ(ProjectVariables[0].Values, QStringList({"2001", "2002"}));
    // The substitution list stays parallel to the values, with an empty entry where none was
    // given.
    EXPECT_EQ(ProjectVariables[0].Substitutions, QStringList({"y2001", ""}));
    EXPECT_EQ(ProjectVariables[1].Values, QStringList({"3"}));
}

TEST_F(ProjectModelTest, WindowBlockBeyondTheGridEndsTheSettings) {
    // "[Window 1]" with a blank is accepted. [Window5] lies beyond the four windows and ends the
    // settings, so the [Window2] block after it is never read and windows 2 to 4 keep "N".
    ASSERT_TRUE(read(crlf({"[Parameters]",
                           "A,View Redraw,\"\"",
                           "[Settings]",
                           "[Window 1]",
                           "A, Y, ",
                           "[Window5]",
                           "A, Y, ",
                           "[Window2]",
                           "A, Y, "}),
                     4));
    EXPECT_EQ(model.LegendSettings, QStringList({"Y", "N", "N", "N"}));
}

TEST_F(ProjectModelTest, CommentAmongSettingsShiftsStatesButNotChoices) {
    // The comment line takes no state slot, so C's "N" lands in slot 1 and only two states are
    // kept. Choices stay with item positions: item 1 has none and C's choice is item 2's.
    ASSERT_TRUE(read(crlf({"[Parameters]",
                           "A,View Redraw,\"\"",
                           "B,View Redraw,\"\"",
                           "C,View Redraw,\"\"",
                           "[Settings]",
                           "[Window1]",
                           "A, Y, Y=1=1",
                           "; B was here",
                           "C, N, M=2=2"})));
    EXPECT_EQ(model.LegendSettings, QStringList({"Y,N"}));
    EXPECT_EQ(model.Choice(1, 0), QStringLiteral("Y=1=1"));
    EXPECT_EQ(model.Choice(1, 1), QString());
    EXPECT_EQ(model.Choice(1, 2), QStringLiteral("M=2=2"));
}

TEST_F(ProjectModelTest, RowsOfEveryKindAndCaptionsUpToTheLastLine) {
    // LF only, no line end after the last line.
    ASSERT_TRUE(
        read("[Parameters]\nTitle,Rainfall,\"\"\nRain,File Open Image,\"a.img\"\nJunk,Roads,\"\"\n"
             "Blank,View Redraw,\"\"\n;Note,x\nnocomma\n[Captions]\n0,first\n1 , second\n3,  last"));
    ASSERT_EQ(model.Rows.size(), 4);
    EXPECT_EQ(model.Rows[0].kind, RowKind::Title);
    EXPECT_EQ(model.Rows[0].HeadingText, QStringLiteral("Rainfall"));
    EXPECT_EQ(model.Rows[2].kind, RowKind::Junk);
    EXPECT_EQ(model.Rows[3].kind, RowKind::Blank);
    EXPECT_EQ(model.ItemCount(), 2);
    EXPECT_EQ(model.Item(1).FunctionList, QStringLiteral("File Open Image,\"a.img\""));
    // The caption table always has 16 entries, filled by number; "1 , second" is trimmed around
    // both fields.
    ASSERT_EQ(ItemCaptions.size(), 16);
    EXPECT_EQ(ItemCaptions[1], QStringLiteral("second"));
    EXPECT_EQ(ItemCaptions[3], QStringLiteral("last"));
}

TEST_F(ProjectModelTest, CaptionNumberOutsideTheTableIsReported) {
    // Number 16 is outside the table, whose entries run from 0 to 15. It is reported once, and
    // reading the captions stops there, so "3,three" is never stored.
    ASSERT_TRUE(read(crlf({"[Parameters]", "A,View Redraw,\"\"", "[Captions]", "2,two", "16,too far", "3,three"})));
    EXPECT_EQ(ItemCaptions[2], QStringLiteral("two"));
    EXPECT_EQ(ItemCaptions[3], QString());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("FormProject.ProjectReadCaptions")));
}

TEST_F(ProjectModelTest, TwoCommandListWithCommasKeepsBothCommands) {
    // Commas inside quotes do not split the line: both commands stay in one function list.
    ASSERT_TRUE(read(crlf({"[Parameters]", "Roads, File Open Map,\"roads.bna,0,1\", Draw Text,\"10,20,Main road\""})));
    QString list = model.Item(0).FunctionList;
    QString name;
    QString params;
    // Two calls take the two commands off the list in order and leave it empty.
    ASSERT_TRUE(ParseFunctionAndParameters(list, name, params));
    EXPECT_EQ(params, QStringLiteral("roads.bna,0,1"));
    ASSERT_TRUE(ParseFunctionAndParameters(list, name, params));
    EXPECT_EQ(name, QStringLiteral("Draw Text"));
    EXPECT_EQ(params, QStringLiteral("10,20,Main road"));
    EXPECT_TRUE(list.isEmpty());
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(ProjectModelTest, SaveWritesEveryRowVariablesSettingsAndCaptionsByteForByte) {
    // The file holds every kind of row, blank lines between sections and the trailing blank after
    // each "N, ". The save must reproduce all of it exactly.
    const QByteArray text = crlf({"[Parameters]",
                                  "Title,Rainfall,\"\"",
                                  "Rain,File Open Image,\"%Y%.img\"",
                                  "Junk,Roads,\"\"",
                                  "Blank,View Redraw,\"\"",
                                  "Roads,View Redraw,\"\"",
                                  "",
                                  "[Variables]",
                                  "[Y]",
                                  "2001,y01",
                                  "2002,y02",
                                  "",
                                  "[M]",
                                  "3,03",
                                  "",
                                  "[Settings]",
                                  "[Window1]",
                                  "Title, N, ",
                                  "Rain, Y, Y=2001=y01",
                                  "Roads, N, ",
                                  "[Window2]",
                                  "Title, N, ",
                                  "Rain, N, ",
                                  "Roads, Y, ",
                                  "",
                                  "[Captions]",
                                  "1,Rain by year"});
    ASSERT_TRUE(read(text, 2));
    // Set here so the test can see that a successful save clears it.
    ProjectChanged = true;
    const QString out = dir.filePath(QStringLiteral("out.prj"));
    // With true as the third argument, the save also writes the settings, clears the changed flag
    // and leaves CurrentFunction as "File Save".
    ASSERT_TRUE(ProjectSave(out, model, true));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    EXPECT_FALSE(ProjectChanged);
    EXPECT_EQ(CurrentFunction, QStringLiteral("File Save"));
}

// A project written by an older tool in Latin-1 (or partly so) is saved
// in UTF-8.
TEST_F(ProjectModelTest, ALatin1ProjectIsSavedInUtf8) {
    // The value line holds a lone Latin-1 byte, which is not valid UTF-8; the caption line is
    // already UTF-8. Both must come out as the same UTF-8 text.
    ASSERT_TRUE(
        read("[Parameters]\r\nPluie,View Redraw,\"\"\r\n[Variables]\r\n[Y]\r\nf\xe9vrier,fev\r\n"
             "[Captions]\r\n1,Pluie \xc3\xa9t\xc3\xa9\r\n"));
    const QString out = dir.filePath(QStringLiteral("out.prj"));
    ASSERT_TRUE(ProjectSave(out, model, false));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("f\xc3\xa9vrier,fev\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("1,Pluie \xc3\xa9t\xc3\xa9\r\n")) << saved.toStdString();
}

TEST_F(ProjectModelTest, WithoutSettingsAReopenedProjectHasNoStatesOrChoices) {
    // Saved with false, the [Settings] block is not written. The reopened model shows the default
    // "N" state and no choice.
    ASSERT_TRUE(read(crlf({"[Parameters]", "Rain,View Redraw,\"\"", "[Settings]", "[Window1]", "Rain, Y, Y=1=1"})));
    const QString out = dir.filePath(QStringLiteral("out.prj"));
    ASSERT_TRUE(ProjectSave(out, model, false));
    ProjectModel again;
    again.SetWindowCount(1);
    ASSERT_TRUE(ProjectRead(out, again));
    EXPECT_EQ(again.LegendSettings, QStringList({"N"}));
    EXPECT_EQ(again.Choice(1, 0), QString());
}

// A failed save names the file and its folder, in the interface language,
// before the system's reason.
TEST_F(ProjectModelTest, AFailedSaveNamesTheFileAndItsFolder) {
    ASSERT_TRUE(read(crlf({"[Parameters]", "Rain,View Redraw,\"\""})));
    // A folder stands at the target name, so opening it as a file fails with the system's reason
    // "Is a directory".
    const QString folder = dir.filePath(QStringLiteral("saved.prj"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *language;
        QString told;
    } cases[] = {
        {"English",
         QStringLiteral("Unable to save the project saved.prj in the folder ") + dir.path() +
             QStringLiteral(": Is a directory")},
        {"French",
         QStringLiteral("Impossible d'enregistrer le projet saved.prj dans le dossier ") + dir.path() +
             QStringLiteral(": Is a directory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Built inside the loop, so each case switches language and goes back to English at the
        // end of its iteration.
        const LanguageScope language(QString::fromLatin1(c.language));
        // Cleared so each language's case counts exactly one report.
        messages.messages.clear();
        EXPECT_FALSE(ProjectSave(folder, model, false));
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_TRUE(messages.messages[0].text.contains(c.told)) << qPrintable(messages.messages[0].text);
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("FormProject.ProjectSave")));
    }
    // The failed save does not touch the folder in the way.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A name that ends in a slash names the project by its last part, slash and
// all, and the folder that would hold it.
TEST_F(ProjectModelTest, AFailedSaveToANameEndingInASlashNamesTheProjectAndItsFolder) {
    ASSERT_TRUE(read(crlf({"[Parameters]", "Rain,View Redraw,\"\""})));
    // With one or two trailing slashes, the report names "n.prj" with its slashes, and no file
    // n.prj is created in the folder.
    for (const QString &slashes : {QStringLiteral("/"), QStringLiteral("//")}) {
        SCOPED_TRACE(qPrintable(slashes));
        messages.messages.clear();
        EXPECT_FALSE(ProjectSave(dir.filePath(QStringLiteral("n.prj")) + slashes, model, false));
        ASSERT_EQ(messages.messages.size(), 1);
        const QString told = QStringLiteral("Unable to save the project n.prj") + slashes +
                             QStringLiteral(" in the folder ") + dir.path() + QStringLiteral(": ");
        EXPECT_TRUE(messages.messages[0].text.contains(told)) << qPrintable(messages.messages[0].text);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("n.prj"))));
    }
}

TEST_F(ProjectModelTest, FailedSaveKeepsTheOldFileAndTheChangedFlag) {
    ASSERT_TRUE(read(crlf({"[Parameters]", "Rain,View Redraw,\"\""})));
    ProjectChanged = true;
    // The nested folders do not exist, so the save fails without creating anything.
    const QString missing = dir.filePath(QStringLiteral("no/such/dir/p.prj"));
    EXPECT_FALSE(ProjectSave(missing, model, false));
    // ProjectChanged stays true, so the unsaved changes are still flagged.
    EXPECT_TRUE(ProjectChanged);
    EXPECT_FALSE(QFile::exists(missing));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("FormProject.ProjectSave")));
    // An existing file stays as it was when its directory refuses the new
    // one (where permissions bind: not for the super-user).
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString old = locked + QStringLiteral("/p.prj");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // The folder is left readable and searchable but not writable. If it is writable all the same,
    // as for the super-user, the check below is skipped.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(locked).isWritable()) {
        EXPECT_FALSE(ProjectSave(old, model, false));
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old"));
    }
    // Write permission is restored so the temporary folder can be removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ProjectModelTest, FrenchRoundTrip) {
    const LanguageScope french(QStringLiteral("French"));
    // Without a distinct French name the round trip would prove nothing.
    const QString frenchName = TranslateFunctionName(QStringLiteral("File Open Image"));
    ASSERT_NE(frenchName, QStringLiteral("File Open Image"));
    // An item line with a French first name, as a French interface wrote it.
    ASSERT_TRUE(read(crlf({"[Parameters]", "Rain," + frenchName + ",\"a.img,0\", View Redraw,\"\""})));
    // The French first command is stored under its English name, with a blank after the comma that
    // follows it; the rest of the list is untouched.
    EXPECT_EQ(model.Item(0).FunctionList, QStringLiteral("File Open Image, \"a.img,0\", View Redraw,\"\""));
    const QString out = dir.filePath(QStringLiteral("fr.prj"));
    ASSERT_TRUE(ProjectSave(out, model, false));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file holds the English list.
    EXPECT_TRUE(file.readAll().contains("Rain,File Open Image, \"a.img,0\", View Redraw,\"\"\r\n"));
    // Read again in French: the same English list.
    ProjectModel again;
    again.SetWindowCount(1);
    ASSERT_TRUE(ProjectRead(out, again));
    // Reading it again under French gives back the same list.
    EXPECT_EQ(again.Item(0).FunctionList, model.Item(0).FunctionList);
}

TEST_F(ProjectModelTest, AnEnglishNameKeepsItsLetterCase) {
    // The string table spells it "File Open IDRISI Image"; the command is
    // "File Open Idrisi Image", and the item keeps it as written.
    ASSERT_TRUE(read(crlf({"[Parameters]", "Rain,File Open Idrisi Image,\"r.rst\""})));
    // The name is kept as written, even though the string table spells it differently.
    EXPECT_EQ(model.Item(0).FunctionList, QStringLiteral("File Open Idrisi Image,\"r.rst\""));
}

TEST_F(ProjectModelTest, AFrenchFileReadsUnderEnglish) {
    QString frenchName;
    {
        // The scope closes before reading, so the file is read under English.
        const LanguageScope french(QStringLiteral("French"));
        frenchName = TranslateFunctionName(QStringLiteral("View Redraw"));
    }
    ASSERT_TRUE(read(crlf({"[Parameters]", "Again," + frenchName + ",\"\""})));
    // The French name is still recognised under English, and the heading shows the English command
    // name.
    EXPECT_EQ(model.Item(0).FunctionList, QStringLiteral("View Redraw, \"\""));
    EXPECT_EQ(model.Item(0).HeadingText, QStringLiteral("View Redraw"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
