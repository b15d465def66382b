/*
 * Runs SelectOptions on the Process command sets with the dialog replaced by a scripted runner,
 * and checks the parameter text, batch lines, stored parameters and bound variables each run
 * leaves behind. ProcessVariables binds every Process row key to a number or a text it owns, and
 * points algebraNames at its own list, so tests can read back what the dialog wrote. The runner
 * takes one answer list per showing: an empty list cancels, and any other list fills the rows in
 * order. The algebra tests use the display engine's variable scanner, loaded from its library, so
 * the set and order of variables come from that scanner.
 */
#include "commands/process_options.h"
#include "commands/get_options.h"
#include "commands/option_sets.h"

#include "command_fixture.h"

#include <QDir>
#include <QLibrary>
#include <map>

#include "mvd5.h"
#include "named_command.h"
#include "stored_parameter.h"

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// The display engine's own variable scanner, bound as the program binds it.
VariableParser displayEngineParser() {
    // The function-local static keeps the library loaded, and the resolved function valid, for
    // every parser returned over the whole run.
    static QLibrary library(QStringLiteral(MVD5_LIBRARY_PATH));
    auto call = reinterpret_cast<decltype(&::ParseStringForVariable)>(library.resolve("ParseStringForVariable"));
    // A missing symbol gives an empty parser, which the first algebra test asserts against.
    if (call == nullptr) return {};
    return [call](const QString &equation, int32_t &position) {
        // The zeroed 40-byte buffer reads back as an empty name if the call writes nothing;
        // position is passed by address so the call can move it.
        char buffer[40] = {};
        const QByteArray text = equation.toLatin1();
        call(text.constData(), &position, buffer, sizeof buffer);
        return QString::fromLatin1(buffer);
    };
}

// Every parameter variable of the Process sets: numbers where the tests read
// them as numbers, texts otherwise.
struct ProcessVariables {
    // Texts for every key without a numeric binding; std::map keeps each string at a fixed address
    // as others are added, so the bindings stay valid.
    std::map<QString, QString> texts;
    int16_t WinX1 = 0, WinY1 = 0, WinX2 = 0, WinY2 = 0, Deviation = 10, StaLower = 0, StaUpper = 0, StaPercent = 50,
            NewWidth = 0, NewHeight = 0;
    float Multiplier = 1, PltLength = 5;
    // Entry 0 is empty and entry 1 is "*.img"; a run writes the chosen files from entry 1 on, one
    // entry per variable.
    QStringList AlgebraName = {QString(), QStringLiteral("*.img")};

    ProcessVariables() {
        ParameterBindings bound;
// Binds each numeric member under its own name, turned to text by the preprocessor.
#define BIND(name) bound.insert(#name, &name)
        BIND(WinX1);
        BIND(WinY1);
        BIND(WinX2);
        BIND(WinY2);
        BIND(Deviation);
        BIND(StaLower);
        BIND(StaUpper);
        BIND(StaPercent);
        BIND(NewWidth);
        BIND(NewHeight);
        BIND(Multiplier);
        BIND(PltLength);
#undef BIND
        // Three keys are listed by hand, ahead of the row keys of every Process command's option
        // set.
        QStringList keys = {"AlgebraEquation", "OutName", "ImgName"};
        for (const CommandRecord &command : *commandTable)
            if (command.name && QLatin1String(command.name).startsWith(QLatin1String("Process ")) && command.fields)
                for (const OptionRowDef &row : command.fields->rows) keys << QString::fromLatin1(row.key);
        // Keys that already have a numeric binding keep it; every other key binds to its own
        // string in texts, which operator[] creates on first use.
        for (const QString &key : keys)
            if (!bound.contains(key)) bound.insert(key, &texts[key]);
        // The variables live as long as this object, and so do the bindings.
        replaced.replace(parameterBindings, bound);
        replaced.replace(algebraNames, &AlgebraName);
    }
    // Returns the same string the binding writes, creating it if needed, so a test can set a value
    // before a run or check it afterwards.
    QString &text(const char *key) { return texts[QString::fromLatin1(key)]; }

    // Declared last, so it is destroyed first, before the variables bound through it.
    SeamScope replaced;
};

// v is built with the fixture, before SetUp runs, so its bindings are in place for every test.
class ProcessSets : public CommandBench {
protected:
    ProcessVariables v;
    // Each line handed to the batch line appender, one per call.
    std::vector<QString> appended;
    // The caption of each dialog shown, in order.
    std::vector<QString> captions;
    // Answers of the dialogs in turn: the row texts of each showing; an empty
    // list presses Cancel.
    std::vector<std::vector<QString>> answers;

    void SetUp() override {
        CommandBench::SetUp();
        seams.replace(variableParser, displayEngineParser());
        seams.replace(batchLineAppender, [this](const QString &line) { appended.push_back(line); });
        // Each showing is counted and its caption kept; with no answers left it returns the
        // fixture's pressOk, and only a filled answer can set SaveParametersPressed, and only when
        // pressSave is on.
        seams.replace(optionsDialogRunner, [this](OptionsForm &form) {
            ++dialogShown;
            captions.push_back(form.caption);
            if (answers.empty()) return pressOk;
            const std::vector<QString> next = answers.front();
            answers.erase(answers.begin());
            if (next.empty()) return false;
            // Rows past the answer's length keep the text the form gave them.
            for (std::size_t k = 0; k < next.size(); ++k) form.rows[k].text = next[k];
            if (pressSave) SaveParametersPressed = true;
            return true;
        });
    }
};

}  // namespace

// The equation names A, B and C, so three file dialogs follow, one per variable, and each name is
// listed with its file after the equation and the output.
TEST_F(ProcessSets, AlgebraAsksOneFilePerVariableInOrderOfAppearance) {
    ASSERT_TRUE(displayEngineParser());
    answers = {{"(A+B+C)/3", "out"}, {"fileA"}, {"fileB"}, {"fileC"}};
    EXPECT_TRUE(SelectOptions(NamedCall("Process Images Algebra")));
    EXPECT_EQ(CurrentParameters, "(A+B+C)/3,out,A,fileA,B,fileB,C,fileC");
    EXPECT_EQ(dialogShown, 4);
    // The file dialogs are titled with the equation, which is no command name.
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[1], "(A+B+C)/3");
    EXPECT_EQ(CurrentFunction, "Process Images Algebra");
    // The files land in entries 1 to 3 of AlgebraName, leaving entry 0 empty.
    EXPECT_EQ(v.AlgebraName, (QStringList{QString(), "fileA", "fileB", "fileC"}));
    // With BatchMode 0 nothing is appended or recorded.
    EXPECT_TRUE(appended.empty());
    EXPECT_TRUE(recorded.empty());
}

// While recording, the whole run is appended as one line, the command name followed by the quoted
// parameter text, and nothing goes through recorded.
TEST_F(ProcessSets, AlgebraRecordsExactlyOneLineWhileRecording) {
    BatchMode = 1;
    answers = {{"(A+B+C)/3", "out"}, {"fileA"}, {"fileB"}, {"fileC"}};
    EXPECT_TRUE(SelectOptions(NamedCall("Process Images Algebra")));
    EXPECT_TRUE(recorded.empty());
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(appended[0], "Process Images Algebra, \"(A+B+C)/3,out,A,fileA,B,fileB,C,fileC\"");
    EXPECT_EQ(BatchMode, 1);
}

TEST_F(ProcessSets, AlgebraVariableCases) {
    struct Case {
        QString equation;
        std::vector<QString> files;  // answers of the file dialogs
        QString parameters;
    };
    const Case cases[] = {
        {"A*A+B", {"fa", "fb"}, "A*A+B,out,A,fa,B,fb"},  // a name used twice is asked once
        {"2+3", {}, "2+3,out"},                          // no variable: no file dialog
    };
    // dialogShown is reset for each case, so each count is one equation dialog plus one dialog per
    // distinct variable.
    for (const Case &c : cases) {
        dialogShown = 0;
        answers = {{c.equation, "out"}};
        for (const QString &f : c.files) answers.push_back({f});
        EXPECT_TRUE(SelectOptions(NamedCall("Process Images Algebra"))) << c.equation.toStdString();
        EXPECT_EQ(CurrentParameters, c.parameters);
        EXPECT_EQ(dialogShown, int(1 + c.files.size()));
    }
}

// With three files stored, the dialogs for A, B and C open on a.img, b.img and c.img; the fourth,
// D's, opens on c.img again, and the runner's plain OK keeps each file.
TEST_F(ProcessSets, AlgebraFourthVariableStartsWithTheThirdsFile) {
    v.AlgebraName = {QString(), "a.img", "b.img", "c.img"};
    std::vector<QString> shown;
    answers = {{"A+B+C+D", "out"}};
    seams.replace(optionsDialogRunner, [&](OptionsForm &form) {
        shown.push_back(form.rows[0].text);
        if (!answers.empty()) {
            form.rows[0].text = answers.front()[0];
            form.rows[1].text = answers.front()[1];
            answers.clear();
        }
        return true;
    });
    EXPECT_TRUE(SelectOptions(NamedCall("Process Images Algebra")));
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[4], "c.img");
    EXPECT_EQ(CurrentParameters, "A+B+C+D,out,A,a.img,B,b.img,C,c.img,D,c.img");
}

// Cancel on B's dialog ends the run; CurrentParameters keeps the equation, the output and A's
// file, and nothing is appended, though recording was on.
TEST_F(ProcessSets, AlgebraCancelAtSecondVariableKeepsWhatWasConfirmed) {
    BatchMode = 1;
    answers = {{"(A+B+C)/3", "out"}, {"fileA"}, {}};
    EXPECT_FALSE(SelectOptions(NamedCall("Process Images Algebra")));
    EXPECT_EQ(CurrentParameters, "(A+B+C)/3,out,A,fileA");
    EXPECT_TRUE(appended.empty());
    EXPECT_EQ(BatchMode, 1);
}

TEST_F(ProcessSets, AlgebraEquationMayHoldCommasThroughTheOkButton) {
    // The equation row is checked by the real OK button: the commas of @IF's
    // arguments belong to the equation, which the processing library joins
    // again, so they are not refused as in a single-value row.
    std::vector<bool> accepted;
    seams.replace(optionsDialogRunner, [&](OptionsForm &form) {
        if (!accepted.empty()) return false;  // the variables' dialogs are not the point here
        form.rows[0].text = QStringLiteral("@IF(A>5,A,0)");
        // The output names a directory that does not exist, and OK accepts it without a report.
        form.rows[1].text = QStringLiteral("no-such-dir/out.img");
        // The real OK check runs with empty hooks, and its verdict becomes the dialog's result.
        accepted.push_back(veldra::commands::pressOk(OkHooks{}));
        return bool(accepted.back());
    });
    reports().clear();
    SelectOptions(NamedCall("Process Images Algebra"));
    ASSERT_FALSE(accepted.empty());
    EXPECT_TRUE(accepted.front());
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(v.text("AlgebraEquation"), "@IF(A>5,A,0)");
}

// BatchMode 2 takes the played text with no dialog; BatchMode 8 shows only the equation dialog and
// keeps the played variables' files after the new output "out3".
TEST_F(ProcessSets, AlgebraInPlayTakesTheLineAndInDebugAsksOnlyTheEquation) {
    // The played line's parameter text is taken as it stands.
    playLineText("A-B,out,A,fa,B,fb");
    BatchMode = 2;
    EXPECT_TRUE(SelectOptions(NamedCall("Process Images Algebra", played)));
    EXPECT_EQ(dialogShown, 0);
    EXPECT_EQ(CurrentParameters, "A-B,out,A,fa,B,fb");
    EXPECT_EQ(CurrentFunction, "Process Images Algebra");

    BatchMode = 8;
    answers = {{"A-B", "out3"}};
    EXPECT_TRUE(SelectOptions(NamedCall("Process Images Algebra", played)));
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(CurrentParameters, "A-B,out3,A,fa,B,fb");
    EXPECT_EQ(BatchMode, 8);

    // A Cancel while debugging leaves the batch debugging.
    answers = {{}};
    EXPECT_FALSE(SelectOptions(NamedCall("Process Images Algebra", played)));
    EXPECT_EQ(BatchMode, 8);
}

// Corners of all zeros, or with y1 equal to y2, are refused with one report of text 8730 and no
// routine; 1,2,9,8 is accepted and follows the two file names in the parameter text.
TEST_F(ProcessSets, ImageWindowMustBeAProperRectangle) {
    struct Case {
        QString x1, y1, x2, y2;
        bool ok;
    };
    for (const Case &c :
         {Case{"0", "0", "0", "0", false}, Case{"1", "5", "9", "5", false}, Case{"1", "2", "9", "8", true}}) {
        reports().clear();
        answers = {{"in", "out", c.x1, c.y1, c.x2, c.y2}};
        EXPECT_EQ(SelectOptions(NamedCall("Process Images Window")).has_value(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(reports().empty());
            EXPECT_EQ(CurrentParameters, "in,out," + c.x1 + "," + c.y1 + "," + c.x2 + "," + c.y2);
        } else {
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_EQ(reports()[0].message, GetText(8730));
            EXPECT_FALSE(reports()[0].hasRoutine);
        }
    }
}

// A deviation typed as 12.5 is stored as 12 and 13.5 as 14, and the stored number is what enters
// the parameter text.
TEST_F(ProcessSets, DecloudDeviationIsRoundedHalfToEven) {
    for (const auto &[typed, stored] : {std::pair<QString, int>{"12.5", 12}, {"13.5", 14}}) {
        answers = {{"season.lst", "out", typed}};
        EXPECT_TRUE(SelectOptions(NamedCall("Process Series Decloud")));
        EXPECT_EQ(v.Deviation, stored);
        EXPECT_EQ(CurrentParameters, "season.lst,out," + QString::number(stored));
    }
}

// With saving always on, a Cancel still writes the three keys: InName keeps "in.img", and the
// other two hold something other than the "-" default.
TEST_F(ProcessSets, CompressSavesItsKeysEvenWhenCancelled) {
    Preferences.AllwaysSaveParameters = "Y";
    v.text("InName") = "in.img";
    answers = {{}};
    EXPECT_FALSE(SelectOptions(NamedCall("Process Images Compress")));
    EXPECT_EQ(StoredParameter("InName", "-"), "in.img");
    EXPECT_NE(StoredParameter("OutName", "-"), "-");
    EXPECT_NE(StoredParameter("Compression", "-"), "-");
}

// Each answer list fills the rows in order, and the parameter text is those texts joined by
// commas.
TEST_F(ProcessSets, RowsGiveTheEnginesParameterOrder) {
    struct Case {
        const char *name;
        std::vector<QString> typed;
        QString parameters;
    };
    const Case cases[] = {
        {"Process Series Max", {"season.lst", "max.img"}, "season.lst,max.img"},
        {"Process Series Sum", {"season.lst", "sum.img", "0.5"}, "season.lst,sum.img,0.5"},
        {"Process Stats Avg", {"season.lst", "zones.bna", "avg.sta", "3"}, "season.lst,zones.bna,avg.sta,3"},
        {"Process Threshold", {"10", "200", "50"}, "10,200,50"},
        // The reference image stands before the length, where the engine reads it.
        {"Process Import Surfer Plot", {"p.plt", "m.bna", "ref.img", "4.5"}, "p.plt,m.bna,ref.img,4.5"},
        {"Process Reproject", {"in.img", "ref.img", "out.img"}, "in.img,ref.img,out.img"},
    };
    for (const Case &c : cases) {
        answers = {c.typed};
        EXPECT_TRUE(SelectOptions(NamedCall(c.name))) << c.name;
        EXPECT_EQ(CurrentParameters, c.parameters) << c.name;
    }
}

// A trailing slash is added, a trailing backslash becomes a slash, and an empty directory becomes
// the system temporary path plus a slash.
TEST_F(ProcessSets, TorvaSetBEndsTheTemporaryDirectoryWithASlash) {
    for (const auto &[before, after] : {std::pair<QString, QString>{"/data/tmp", "/data/tmp/"},
                                        {"/data/tmp/", "/data/tmp/"},
                                        {"/data/tmp\\", "/data/tmp/"},
                                        {"", QDir::tempPath() + "/"}}) {
        v.text("TorvaTempDir") = before;
        // The directory comes from the variable set above, not from the seven typed answers.
        answers = {{"10", "50", "5", "out.img", "1", "1", "0"}};
        EXPECT_TRUE(SelectOptions(NamedCall("Process TORVA Automatic B")));
        EXPECT_EQ(v.text("TorvaTempDir"), after);
    }
}

// Row 5 must offer texts 4926 and 4927; the runner cancels once it has read them.
TEST_F(ProcessSets, TorvaDelimiterOffersTheLanguagesWords) {
    QStringList items;
    seams.replace(optionsDialogRunner, [&](OptionsForm &form) {
        items = form.rows[5].listItems;
        return false;
    });
    EXPECT_FALSE(SelectOptions(NamedCall("Process TORVA Automatic A")));
    EXPECT_EQ(items, (QStringList{GetText(4926), GetText(4927)}));
}

// When the active window names a file, the first row opens on it rather than on the stored
// ImgName; with no such window it opens on what the previous run stored, and BatchMode 1 stays 1
// with nothing recorded.
TEST_F(ProcessSets, HeaderEditIsPrefilledFromTheActiveWindowAndNeverRecorded) {
    v.text("ImgName") = "stored.img";
    QString shown;
    seams.replace(optionsDialogRunner, [&](OptionsForm &form) {
        shown = form.rows[0].text;
        form.rows[0].text = "chosen.img";
        return true;
    });
    seams.replace(spreadActiveWindowFile, [] { return std::optional<QString>(QStringLiteral("a.img")); });
    BatchMode = 1;
    EXPECT_TRUE(SelectOptions(NamedCall("Process Header Edit")));
    EXPECT_EQ(shown, "a.img");
    EXPECT_EQ(v.text("ImgName"), "chosen.img");
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(BatchMode, 1);

    seams.replace(spreadActiveWindowFile, [] { return std::optional<QString>(); });
    EXPECT_TRUE(SelectOptions(NamedCall("Process Header Edit")));
    EXPECT_EQ(shown, "chosen.img");
}

// A name that differs only in case is unknown, giving one report of text 8363 followed by the
// name.
TEST_F(ProcessSets, NamesAreComparedExactly) {
    EXPECT_FALSE(SelectOptions(NamedCall("Process Series max")));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, GetText(8363) + "Process Series max");
}

// With ParamsPreloaded set, the rows are filled from the given text with no dialog, the spaces
// before "OUT" are dropped, and the flag is cleared.
TEST_F(ProcessSets, PreloadedCommandLineFillsTheRowsWithoutDialog) {
    ParamsPreloaded = true;
    CurrentParameters = "LIST,  OUT";
    EXPECT_TRUE(
        SelectOptions(NamedCall("Process Series Max", CommandCall{.record = nullptr, .parameters = "LIST,  OUT"})));
    EXPECT_EQ(dialogShown, 0);
    EXPECT_EQ(CurrentParameters, "LIST,OUT");
    EXPECT_FALSE(ParamsPreloaded);
}

TEST_F(ProcessSets, PreloadedAlgebraIsTakenAsItStands) {
    // The command line names the equation (commas included), the output and
    // every variable's file: nothing is cut, asked again or recorded.
    BatchMode = 1;
    ParamsPreloaded = true;
    CurrentParameters = "@IF(A>1,A,B),out.img,A,a.img,B,b.img";
    EXPECT_TRUE(
        SelectOptions(NamedCall("Process Images Algebra",
                                CommandCall{.record = nullptr, .parameters = "@IF(A>1,A,B),out.img,A,a.img,B,b.img"})));
    EXPECT_EQ(dialogShown, 0);
    EXPECT_EQ(CurrentParameters, "@IF(A>1,A,B),out.img,A,a.img,B,b.img");
    EXPECT_EQ(CurrentFunction, "Process Images Algebra");
    EXPECT_FALSE(ParamsPreloaded);
    EXPECT_TRUE(appended.empty());
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(BatchMode, 1);
}

// For example, {"10","5","50"} is refused with 8594 and {"0","10","101"} with 8593, while
// {"0","10","100"} and {"7","7","0"} pass; an accepted triple is recorded once as typed and stores
// StaLower.
TEST_F(ProcessSets, ThresholdIsCheckedBeforeItIsSavedOrRecorded) {
    struct Case {
        std::vector<QString> typed;
        int message;  // 0: accepted
    };
    const Case cases[] = {
        {{"0", "0", "50"}, 0},
        {{"10", "5", "50"}, 8594},
        {{"300", "5", "150"}, 8591},
        {{"0", "256", "50"}, 8592},
        {{"0", "10", "100"}, 0},
        {{"0", "10", "101"}, 8593},
        {{"7", "7", "0"}, 0},
    };
    Preferences.AllwaysSaveParameters = "Y";
    for (const Case &c : cases) {
        const QString line = c.typed[0] + "," + c.typed[1] + "," + c.typed[2];
        BatchMode = 1;
        v.StaLower = 1;
        v.StaUpper = 2;
        v.StaPercent = 3;
        reports().clear();
        recorded.clear();
        // The store is emptied before each case, so a "-" read back shows that this run stored
        // nothing for that key.
        OpenSettingsStore()->clear();
        answers = {c.typed};
        const bool ok = SelectOptions(NamedCall("Process Threshold")).has_value();
        EXPECT_EQ(ok, c.message == 0) << line.toStdString();
        if (c.message == 0) {
            EXPECT_TRUE(reports().empty());
            ASSERT_EQ(recorded.size(), 1u);
            EXPECT_EQ(recorded[0].values.join(','), line);
            EXPECT_EQ(StoredParameter("StaLower", "-"), c.typed[0]);
            EXPECT_EQ(BatchMode, 1);
        } else {
            ASSERT_EQ(reports().size(), 1u) << line.toStdString();
            EXPECT_EQ(reports()[0].message, GetText(qint16(c.message)));
            EXPECT_TRUE(recorded.empty());
            for (const char *key : {"StaLower", "StaUpper", "StaPercent"})
                EXPECT_EQ(StoredParameter(key, "-"), "-") << key;
            EXPECT_EQ(v.StaLower, 1);  // the earlier values are back
            EXPECT_EQ(v.StaUpper, 2);
            EXPECT_EQ(v.StaPercent, 3);
        }
    }
}

}  // namespace VELDRA_TEST_FILE
