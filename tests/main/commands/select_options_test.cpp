/*
 * Checks how SelectOptions turns a named command call into a gathered call: it finds the command's
 * record, shows the options dialog or skips it, plays batch lines, records confirmed commands and
 * stores row values in parameter variables and preferences. Each test sets up the dialog through
 * the CommandBench hooks: type() or user for what is entered, pressOk and pressSave for the
 * buttons, playLine() with played for batch lines, and BatchMode for the batch state. It then
 * reads back dialogShown, rowsSeen, FormOpts(), reports(), recorded and stored(). Tests that
 * switch the interface language restore English in a guard's destructor, because the language is
 * shared by every later test.
 */
#include "commands/get_options.h"
#include "commands/option_sets.h"
#include "commands/picker_choices.h"

#include "command_fixture.h"

#include "core/batch_state.h"
#include "core/parameters.h"
#include "named_command.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// The program's own parameter variables, at their defaults.
class Select : public CommandBench {};

}  // namespace

// None of these names matches a record exactly, whether by case, by word or by being empty. Each
// one yields no call and exactly one report whose message is text 8363 followed by the name as
// given.
TEST_F(Select, UnknownNamesAreNotFound) {
    for (const char *name : {"Help Contents (F1)",
                             "file open image",
                             "Edit Nothing",
                             "Catalog Other",
                             "Nonsense Word",
                             "File Open Nothing",
                             "",
                             "View Pan Up"}) {
        // reports() accumulates across calls, so it is emptied for each name to count that name's
        // single report.
        reports().clear();
        EXPECT_FALSE(SelectOptions(NamedCall(name))) << name;
        ASSERT_EQ(reports().size(), 1u) << name;
        EXPECT_EQ(reports()[0].message, GetText(8363) + name);
        EXPECT_EQ(reports()[0].routine, "Options.SelectOptions");
        // The asked name is left in CurrentFunction even though the lookup failed.
        EXPECT_EQ(CurrentFunction, name);
    }
    // No failed lookup ever gets as far as the dialog.
    EXPECT_EQ(dialogShown, 0);
}

TEST_F(Select, EditAndCatalogNeedNoDialog) {
    // Edit and Catalog commands return a call without a dialog and leave CurrentParameters as it
    // was; Catalog Run goes once through the not-implemented path.
    CurrentParameters = "kept";
    EXPECT_TRUE(SelectOptions(NamedCall("Edit Copy")));
    EXPECT_EQ(CurrentParameters, "kept");
    EXPECT_TRUE(SelectOptions(NamedCall("Catalog Run")));
    EXPECT_EQ(notImplementedCalls(), 1);
    EXPECT_EQ(dialogShown, 0);
    EXPECT_TRUE(reports().empty());
}

// A command's record points at the option set that gathers its
// parameters and names the help topic of its dialog: the set of a
// placeholder area joins with the rows of its commands.
TEST_F(Select, TheRecordNamesTheGroupAndTheHelpTopic) {
    // seen is static because the set's procedure is a captureless lambda in a static object; it is
    // cleared first so a repeated run starts empty.
    static QString seen;
    seen.clear();
    // A set with a procedure hands the whole call to it, and setting SelectResult to false makes
    // SelectOptions return no call, as the next lines expect.
    static const OptionSetDef laterSet{.procedure = [](const OptionSetDef &, const CommandCall &) {
        seen = CurrentFunction;
        SelectResult = false;
    }};
    const CommandRecord later[] = {{.name = "View Zoom In", .fields = &laterSet, .help = 4242}};
    // While table lives, this one-record table is the only one SelectOptions can search.
    const SeamGuard table = commandTable.replace(later);
    EXPECT_FALSE(SelectOptions(NamedCall("View Zoom In")));
    EXPECT_EQ(seen, "View Zoom In");
    // The dialog's help topic comes from the record (4242), not from the set.
    EXPECT_EQ(FormOpts().helpContext, 4242);
    seen.clear();
    EXPECT_FALSE(SelectOptions(NamedCall("  View Zoom In")));  // names are compared exactly
    // The failed lookup never reaches the procedure, so seen stays empty.
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8363) + "  View Zoom In");
}

// A save press left over from an earlier dialog is reset at the start of the next command, here an
// Edit command.
TEST_F(Select, SaveParametersIsClearedForEachCommand) {
    SaveParametersPressed = true;
    SelectOptions(NamedCall("Edit Undo"));
    EXPECT_FALSE(SaveParametersPressed);
}

// Cancelling still returns the image window to "0". With Save pressed, stored() then reads those
// zeros, the image name "*.IMG" and an empty DifName.
TEST_F(Select, OpenImageResetsTheImageWindowEvenOnCancel) {
    ImgX1 = ImgY2 = "5";
    pressOk = false;
    pressSave = true;
    EXPECT_FALSE(SelectOptions(NamedCall("File Open Image")));
    EXPECT_EQ(ImgX1, "0");
    EXPECT_EQ(ImgY2, "0");
    EXPECT_EQ(stored("ImgX1"), "0");
    EXPECT_EQ(stored("ImgY2"), "0");
    EXPECT_EQ(stored("ImgName"), "*.IMG");
    EXPECT_EQ(stored("DifName"), "");
}

// A played line skips the dialog, and all seven values reach CurrentParameters joined by commas:
// the three dialog rows, then the four image-window rows, with the empty second value kept as
// ",,".
TEST_F(Select, OpenImageInPlayKeepsSevenValues) {
    BatchMode = 2;
    playLine({"a.img", "", "c.clr", "1", "2", "3", "4"});
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Image", played)));
    EXPECT_EQ(dialogShown, 0);
    EXPECT_EQ(CurrentParameters, "a.img,,c.clr,1,2,3,4");
    EXPECT_EQ(ImgName, "a.img");
}

TEST_F(Select, DebuggingARecordedOpenImageLineShowsTheWholeImage) {
    // A recorded line holds the three values of the dialog's rows; the four
    // image-window rows then show 0, which passes as a whole number, while
    // values the line does carry are shown as they stand.
    struct Case {
        QStringList line;
        const char *x1, *y2, *parameters;
    } cases[] = {
        {{"a.img", "", "c.clr"}, "0", "0", "a.img,,c.clr,0,0,0,0"},
        {{"a.img", "", "c.clr", "1", "", "3", "4"}, "1", "4", "a.img,,c.clr,1,0,3,4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parameters);
        // In this mode the dialog is shown, filled from the played line; user set to null leaves
        // every row as it opened.
        BatchMode = 8;
        playLine(c.line);
        user = nullptr;
        EXPECT_TRUE(SelectOptions(NamedCall("File Open Image", played)));
        // rowsSeen holds the texts the dialog opened with, row by row, and rows 3 to 6 are the
        // image window. In the second case the line's empty fifth value shows as "0" in row 4 and
        // reaches the parameters as "a.img,,c.clr,1,0,3,4".
        ASSERT_GE(rowsSeen.size(), 7u);
        EXPECT_EQ(rowsSeen[3], c.x1);
        EXPECT_EQ(rowsSeen[4], "0");
        EXPECT_EQ(rowsSeen[6], c.y2);
        // All four image-window rows are whole-number rows, so an opening "0" passes their check.
        for (std::size_t k = 3; k < 7; ++k) EXPECT_EQ(FormOpts().rows[k].type, IntegerType) << k;
        EXPECT_EQ(CurrentParameters, QString::fromLatin1(c.parameters));
    }
}

TEST_F(Select, RecordingRecordsOnlyConfirmedCommands) {
    QTemporaryDir dir;
    const QString image = dir.filePath("a.img");
    QFile(image).open(QIODevice::WriteOnly);
    BatchMode = 1;
    // Only rows 0 to 2 are typed, and the recorded line holds just those three values, with no
    // image-window values.
    type({{0, image}, {1, ""}, {2, ""}});
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Image")));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].name, "File Open Image");
    EXPECT_EQ(recorded[0].values, QStringList({image, "", ""}));
    EXPECT_EQ(CurrentParameters, image + ",,");
    // A cancelled dialog returns no call and adds no second line to recorded.
    pressOk = false;
    EXPECT_FALSE(SelectOptions(NamedCall("File Open Image")));
    EXPECT_EQ(recorded.size(), 1u);
}

// SelectOptions hands back the call it gathered: the same record and the
// parameter text of the values, typed or played; nothing when cancelled.
TEST_F(Select, TheGatheredCallIsHandedBack) {
    QTemporaryDir dir;
    const QString image = dir.filePath("a.img");
    QFile(image).open(QIODevice::WriteOnly);
    const CommandCall menu = NamedCall("File Open Image");
    type({{0, image}, {1, ""}, {2, "c.clr"}});
    // A typed call keeps the menu call's record, and its parameters are the three typed rows
    // joined by commas.
    const std::optional<CommandCall> typed = SelectOptions(menu);
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(typed->record, menu.record);
    EXPECT_EQ(typed->parameters, image + ",,c.clr");

    BatchMode = kBatchPlaying;
    playLine({"b.img", "", "d.clr", "1", "2", "3", "4"});
    // A played call carries the same record, with the parameter text spelled from all seven played
    // values.
    const std::optional<CommandCall> line = SelectOptions(NamedCall("File Open Image", played));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->record, menu.record);
    EXPECT_EQ(line->parameters, "b.img,,d.clr,1,2,3,4");

    BatchMode = kBatchIdle;
    pressOk = false;
    // Cancel gives an empty optional, not a call with empty parameters.
    EXPECT_FALSE(SelectOptions(menu).has_value());
}

TEST_F(Select, OpenBitmapCorners) {
    struct Case {
        const char *upperLeft, *lowerRight;
        bool result;
        float x1, y1, x2, y2;
        const char *parameters;
    } cases[] = {
        {"100.5,200", "", true, 100.5f, 200, 0, 0, "b.bmp,0,0,0,0,100.5,200,"},
        {" 1 , 2 ", "-3.25,4e2", true, 1, 2, -3.25f, 400, "b.bmp,0,0,0,0, 1 , 2 ,-3.25,4e2"},
        {"0,0", "0,0", true, 0, 0, 0, 0, "b.bmp,0,0,0,0,0,0,0,0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.upperLeft);
        // Every corner is set to 9 first, so each case proves SelectOptions wrote it.
        BmpGeoX1 = BmpGeoY1 = BmpGeoX2 = BmpGeoY2 = 9;
        type({{0, "b.bmp"}, {5, c.upperLeft}, {6, c.lowerRight}});
        EXPECT_EQ(SelectOptions(NamedCall("File Open Bitmap")).has_value(), c.result);
        EXPECT_FLOAT_EQ(BmpGeoX1, c.x1);
        EXPECT_FLOAT_EQ(BmpGeoY1, c.y1);
        EXPECT_FLOAT_EQ(BmpGeoX2, c.x2);
        EXPECT_FLOAT_EQ(BmpGeoY2, c.y2);
        EXPECT_EQ(CurrentParameters, QString::fromLatin1(c.parameters));
    }
    // The dialog opens with the corners as "x,y" texts and marks the rows as pairs.
    BmpGeoX1 = 1.5f;
    BmpGeoY1 = -2;
    // With user null the dialog keeps its opening texts: the corner 1.5,-2 shows as one "x,y" row,
    // and only the corner rows are marked as pairs.
    user = nullptr;
    SelectOptions(NamedCall("File Open Bitmap"));
    EXPECT_EQ(rowsSeen[5], "1.5,-2");
    EXPECT_TRUE(FormOpts().rows[5].coordinatePair);
    EXPECT_FALSE(FormOpts().rows[4].coordinatePair);
}

// Untouched defaults spell nine comma-separated values: "*.BMP", four zeros and two corners of
// "0,0".
TEST_F(Select, OpenBitmapDefaultsGiveNineValues) {
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Bitmap")));
    EXPECT_EQ(CurrentParameters, "*.BMP,0,0,0,0,0,0,0,0");
}

TEST_F(Select, ACornerThatIsNotANumberStopsTheCommand) {
    // A batch line can still carry a bad corner; the dialog refuses one.
    BatchMode = 2;
    playLine({"b.bmp", "0", "0", "0", "0", "x", "y"});
    pressSave = true;
    Preferences.AllwaysSaveParameters = "Y";
    EXPECT_FALSE(SelectOptions(NamedCall("File Open Bitmap", played)));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].routine, "Options.SelectOptions");
    EXPECT_EQ(stored("BmpName"), "<none>");
}

// Entries after the name are the first-row flag to expect and the command whose help topic should
// show; the Retrieve Idrisi and Erdas commands show the topic of the matching Open command.
TEST_F(Select, FirstRowFlagAndHelpTopics) {
    struct Case {
        const char *name;
        bool field1isFile;
        const char *helpOf;  // the command whose help topic the dialog shows
    } cases[] = {
        {"File Save Bitmap", false, "File Save Bitmap"},
        {"File Open Map", true, "File Open Map"},
        {"File Retrieve Map", true, "File Retrieve Map"},
        {"File Retrieve Idrisi Image", true, "File Open Idrisi Image"},
        {"File Retrieve Erdas Image", true, "File Open Erdas Image"},
        {"File New Map", false, "File New Map"},
        {"File Run", true, "File Run"},
    };
    for (const auto &c : cases) {
        // The flag is set to the opposite of the expected value first, so each case proves
        // SelectOptions sets it.
        SetField1isFile(!c.field1isFile);
        SelectOptions(NamedCall(c.name));
        EXPECT_EQ(FormOpts().field1isFile, c.field1isFile) << c.name;
        EXPECT_EQ(FormOpts().helpContext, FindCommand(c.helpOf)->help) << c.name;
        EXPECT_NE(FormOpts().helpContext, kOptionsDialogHelp) << c.name;
    }
    // Open Map and Retrieve Map agree on the first-row flag but each has its own topic.
    EXPECT_NE(FindCommand("File Open Map")->help, FindCommand("File Retrieve Map")->help);
}

// The Window menu's Select and Define, and the project's Window Add, ask
// for whole numbers; a recorded "Window Select" line plays back through them.
TEST_F(Select, WindowSets) {
    struct Case {
        const char *name;
        const char *helpOf;  // the command whose help topic the dialog shows
        std::vector<int> prompts;
        std::vector<std::pair<int, QString>> typed;
        const char *parameters;
        std::vector<std::pair<const char *, const char *>> saved;
    } cases[] = {
        {"Window Select", "Window Select", {4950}, {{0, "3"}}, "3", {{"WindowSelect", "3"}}},
        {"Window Define",
         "Window Define",
         {4001, 4002},
         {{0, "4"}, {1, "2"}},
         "4,2",
         {{"WindowAcross", "4"}, {"WindowDown", "2"}}},
        {"Window Add",
         "Window Define",
         {4001, 4002},
         {{0, "1"}, {1, "5"}},
         "1,5",
         {{"PrjWindowsAcross", "1"}, {"PrjWindowsDown", "5"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogShown = 0;
        // The first-row flag is forced to true, so the later false check proves each Window set
        // clears it.
        SetField1isFile(true);
        pressSave = true;
        // Window Add fills the project's window counts, yet the table expects Window Define's help
        // topic and prompts 4001 and 4002.
        type(c.typed);
        EXPECT_TRUE(SelectOptions(NamedCall(c.name)));
        EXPECT_EQ(dialogShown, 1);
        EXPECT_FALSE(FormOpts().field1isFile);
        EXPECT_EQ(FormOpts().helpContext, FindCommand(c.helpOf)->help);
        for (std::size_t k = 0; k < c.prompts.size(); ++k) {
            EXPECT_EQ(FormOpts().rows[k].prompt, GetText(qint16(c.prompts[k])));
            EXPECT_EQ(FormOpts().rows[k].type, IntegerType);
        }
        EXPECT_EQ(CurrentParameters, c.parameters);
        for (const auto &[key, value] : c.saved) EXPECT_EQ(stored(key), value) << key;
    }
    EXPECT_NE(FindCommand("Window Select")->help, kOptionsDialogHelp);
    // The program variables keep the values from the loop: 3 from Window Select, 4 across from
    // Window Define and 5 down from Window Add.
    EXPECT_EQ(WindowSelect, 3);
    EXPECT_EQ(WindowAcross, 4);
    EXPECT_EQ(PrjWindowsDown, 5);

    // Played back: no dialog, the number from the line.
    pressSave = false;
    BatchMode = 2;
    playLine({"2"});
    dialogShown = 0;
    EXPECT_TRUE(SelectOptions(NamedCall("Window Select", played)));
    EXPECT_EQ(dialogShown, 0);
    EXPECT_EQ(WindowSelect, 2);

    reports().clear();
    // An unknown Window name fails with the usual report even when a line is played.
    EXPECT_FALSE(SelectOptions(NamedCall("Window Nothing", played)));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8363) + "Window Nothing");
}

// The Options group edits preferences as rows: yes/no rows show the
// interface language's letters and hold "Y" or "N" again afterwards.
TEST_F(Select, OptionsSets) {
    struct Case {
        const char *name;
        std::vector<int> types;
        std::vector<std::pair<int, QString>> typed;
        const char *parameters;
        // The typed "n" stays lowercase in the parameter text "N,Y,n,Y", yet the stored
        // ShowStatusBar is "N".
        std::vector<std::pair<const char *, const char *>> saved;
    } cases[] = {
        {"Options Display",
         {YesNoType, YesNoType, YesNoType, YesNoType},
         {{0, "N"}, {1, "Y"}, {2, "n"}, {3, "Y"}},
         "N,Y,n,Y",
         {{"ShowLegends", "N"}, {"ShowButtonBar", "Y"}, {"ShowStatusBar", "N"}, {"ShowSplashScreen", "Y"}}},
        {"Options Project",
         {IntegerType, YesNoType},
         {{0, "300"}, {1, "N"}},
         "300,N",
         {{"PrjWidth", "300"}, {"PrjSettings", "N"}}},
        {"Options Define Window Size",
         {YesNoType, IntegerType, IntegerType, IntegerType, IntegerType, IntegerType, IntegerType},
         {{0, "Y"}, {1, "640"}, {2, "480"}, {3, "1"}, {4, "2"}, {5, "3"}, {6, "4"}},
         "Y,640,480,1,2,3,4",
         {{"SubWinMaximize", "Y"}, {"SubWinWidth", "640"}, {"SubWinY2", "4"}}},
        {"Options Communications",
         {StringType, StringType, IntegerType},
         {{0, "/tmp/in"}, {1, "/tmp/out"}, {2, "500"}},
         "/tmp/in,/tmp/out,500",
         {{"ComInput", "/tmp/in"}, {"ComOutput", "/tmp/out"}, {"ComInterval", "500"}}},
        {"Options Language", {ListType}, {{0, "French"}}, "French", {{"LangName", "French"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogShown = 0;
        SetField1isFile(true);
        pressSave = true;
        type(c.typed);
        EXPECT_TRUE(SelectOptions(NamedCall(c.name)));
        EXPECT_EQ(dialogShown, 1);
        EXPECT_FALSE(FormOpts().field1isFile);
        // The map ties each command to its named option set, so a record pointing at another set
        // with similar rows still fails.
        const std::map<QString, const OptionSetDef *> preferenceSets = {
            {"Options Display", &option_sets::optionsDisplay},
            {"Options Project", &option_sets::optionsProject},
            {"Options Define Window Size", &option_sets::optionsDefineWindowSize},
            {"Options Communications", &option_sets::optionsCommunications},
            {"Options Language", &option_sets::optionsLanguage}};
        EXPECT_EQ(FindCommand(c.name)->fields, preferenceSets.at(c.name));
        for (std::size_t k = 0; k < c.types.size(); ++k) EXPECT_EQ(FormOpts().rows[k].type, c.types[k]) << k;
        EXPECT_EQ(CurrentParameters, c.parameters);
        for (const auto &[key, value] : c.saved) EXPECT_EQ(stored(key), value) << key;
    }
    // After the loop, FormOpts holds the last case, Options Language, whose single row names and
    // lists three languages.
    EXPECT_EQ(FormOpts().rows[0].prompt, "Language(English, French, Spanish)");
    EXPECT_EQ(FormOpts().rows[0].listItems, QStringList({"English", "French", "Spanish"}));
    // ShowLegends kept "N" from the first case, and SubWinHeight took the 480 typed in row 2 of
    // Define Window Size.
    EXPECT_EQ(Preferences.ShowLegends, "N");
    EXPECT_EQ(Preferences.SubWinHeight, 480);

    // From a batch line: the letters are made "Y" or "N" whatever the line
    // gave.
    pressSave = false;
    BatchMode = 2;
    // Traced: "yes" gives Y, while "no", "x" and the empty fourth value all give N.
    playLine({"yes", "no", "x", ""});
    dialogShown = 0;
    EXPECT_TRUE(SelectOptions(NamedCall("Options Display", played)));
    EXPECT_EQ(dialogShown, 0);
    EXPECT_EQ(Preferences.ShowLegends, "Y");
    EXPECT_EQ(Preferences.ShowButtonBar, "N");
    EXPECT_EQ(Preferences.ShowStatusBar, "N");
    EXPECT_EQ(Preferences.ShowSplashScreen, "N");
    BatchMode = 0;

    reports().clear();
    EXPECT_FALSE(SelectOptions(NamedCall("Options Nothing", played)));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8363) + "Options Nothing");
}

// In French the yes/no rows show "O" and "N" and the preference keeps "Y".
TEST_F(Select, OptionsYesNoRowsInFrench) {
    // The guard's destructor sets English back even when an ASSERT ends the test early.
    struct English {
        ~English() { SetLanguageOffset(QStringLiteral("English")); }
    } english;
    SetLanguageOffset(QStringLiteral("French"));
    Preferences.PrjSettings = "Y";
    user = [](OptionsForm &form) {
        // In French, a stored "Y" opens as text 8870, which is also the first list item; choosing
        // it again stores "Y".
        EXPECT_EQ(form.rows[1].text, GetText(8870));
        EXPECT_EQ(form.rows[1].listItems.value(0), GetText(8870));
        form.rows[1].text = GetText(8870);
    };
    // If the French letter were "Y", this test would pass without any translation.
    EXPECT_NE(GetText(8870), "Y");
    EXPECT_TRUE(SelectOptions(NamedCall("Options Project")));
    EXPECT_EQ(Preferences.PrjSettings, "Y");
}

// In Spanish the language row names and lists the languages in Spanish; the
// preference keeps the English name, whichever language's name the dialog
// or a played line gave.
TEST_F(Select, OptionsLanguageRowInSpanish) {
    struct English {
        ~English() { SetLanguageOffset(QStringLiteral("English")); }
    } english;
    SetLanguageOffset(QStringLiteral("Spanish"));
    Preferences.LangName = "French";
    // The dialog opens on the Spanish name of the stored "French", and choosing "Español" stores
    // the English name "Spanish".
    user = [](OptionsForm &form) {
        EXPECT_EQ(form.rows[0].prompt, "Idioma (inglés, francés, español)");
        EXPECT_EQ(form.rows[0].text, "Francés");
        EXPECT_EQ(form.rows[0].listItems, QStringList({"Inglés", "Francés", "Español"}));
        form.rows[0].text = "Español";
    };
    EXPECT_TRUE(SelectOptions(NamedCall("Options Language")));
    EXPECT_EQ(Preferences.LangName, "Spanish");

    BatchMode = 2;
    // A played name is taken in French ("Français"), in lowercase English or in English, and is
    // stored as the English name: "english" becomes "English", and the other two become "French".
    for (const char *name : {"Français", "english", "French"}) {
        playLine({QString::fromUtf8(name)});
        EXPECT_TRUE(SelectOptions(NamedCall("Options Language", played)));
        EXPECT_EQ(Preferences.LangName, QString::fromUtf8(name) == "english" ? "English" : "French") << name;
    }
    BatchMode = 0;
}

TEST_F(Select, MapSetAsksForFields) {
    FieldListKind = "Rows";
    type({{0, "m.bna"}});
    // Opening a map switches FieldListKind from "Rows" to "Fields". The parameters are the typed
    // name, the defaults 4, 0, 15 and 1, and three empty values.
    EXPECT_TRUE(SelectOptions(NamedCall("File Open Map")));
    EXPECT_EQ(FieldListKind, "Fields");
    // Row 6 of the map set is a crop row.
    EXPECT_EQ(FormOpts().rows[6].type, CropType);
    EXPECT_EQ(CurrentParameters, "m.bna,4,0,15,1,,,");
}

TEST_F(Select, CommandsWithoutRows) {
    // These commands have no rows: with BatchMode 0 nothing is recorded, and with 1 a line with
    // zero values is.
    for (const char *name : {"File Close", "File Close All", "File New Bitmap", "File New Project"}) {
        recorded.clear();
        BatchMode = 0;
        EXPECT_TRUE(SelectOptions(NamedCall(name)));
        EXPECT_TRUE(recorded.empty());
        BatchMode = 1;
        EXPECT_TRUE(SelectOptions(NamedCall(name)));
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].name, name);
        EXPECT_EQ(recorded[0].count, 0);
    }
    BatchMode = 0;
    EXPECT_TRUE(SelectOptions(NamedCall("File Save As")));
    // File Save As goes through the not-implemented path without a dialog.
    EXPECT_EQ(notImplementedCalls(), 1);
    EXPECT_EQ(dialogShown, 0);
}

// Traced from the table: mode 1 asks and records a line on yes but still returns no call. Mode 8
// asks and returns a call only on yes. Modes 0, 2, 4 and 16 exit without asking.
TEST_F(Select, FileExitByBatchState) {
    struct Case {
        int16_t mode;
        bool yes;
        bool result;
        bool asked;
        bool recordedLine;
    } cases[] = {
        {0, true, true, false, false},
        {2, true, true, false, false},
        {8, true, true, true, false},
        {8, false, false, true, false},
        {1, true, false, true, true},
        {1, false, false, true, false},
        {4, true, true, false, false},
        {16, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.yes);
        BatchMode = c.mode;
        answerYes = c.yes;
        // questions and recorded accumulate, so they are emptied for each case.
        questions.clear();
        recorded.clear();
        EXPECT_EQ(SelectOptions(NamedCall("File Exit")).has_value(), c.result);
        EXPECT_EQ(!questions.empty(), c.asked);
        EXPECT_EQ(!recorded.empty(), c.recordedLine);
    }
}

// This test uses no fixture; it walks the real command table and checks every File record whose
// set is a plain walk of its rows.
TEST(FileSets, EveryRowAndSavedKeyHasAVariableAndEveryPromptAText) {
    // The sets of the File commands whose dialog is the walk of their rows.
    for (const CommandRecord &record : *commandTable) {
        if (!record.name || !QLatin1String(record.name).startsWith(QLatin1String("File ")) || !record.fields) continue;
        const OptionSetDef &set = *record.fields;
        if (!set.selectable || set.procedure) continue;
        const QString name = QString::fromLatin1(record.name);
        // No File set has more than eight rows.
        EXPECT_LE(set.rows.size(), 8u) << name.toStdString();
        for (const OptionRowDef &row : set.rows) {
            // GetText must accept every prompt number without throwing.
            EXPECT_NO_THROW(GetText(qint16(row.prompt))) << row.prompt;
            if (row.key) {
                EXPECT_TRUE(parameterVariable(row.key).has_value()) << row.key;
            }
        }
        // Every key a set saves must be a known parameter.
        for (const char *key : set.savedKeys) EXPECT_TRUE(FindParameter(key)) << key;
        // Every command of a File set reaches it through its record, with a
        // help topic of its own kind.
        const CommandRecord *command = FindCommand(name);
        // Looking the name up must lead back to this very record, so no other record answers to
        // the same name.
        ASSERT_EQ(command, &record) << record.name;
        EXPECT_NE(command->help, kOptionsDialogHelp) << record.name;
    }
}

}  // namespace VELDRA_TEST_FILE
