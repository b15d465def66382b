// The batch language played through a recording dispatcher: each case is a
// set of batch files, the answers to the questions that play asks, and the
// lines that reach the commands outside the Batch group.
#include "batch_bench.h"

#include "batch/batch_variables.h"

#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/string_table.h"
#include "message_recorder.h"
#include "named_command.h"
#include "qt_print.h"

#include <QCoreApplication>
#include <QLocale>

#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

// The answers are given in order to the yes/no questions that play asks. Only lines of commands
// outside the Batch group land in the played list.
struct PlayCase {
    const char *title;
    std::vector<std::pair<QString, QStringList>> files;  // the first one is played
    std::deque<bool> answers;
    QStringList expectedPlayed;
    QStringList expectedQuestions;  // each a text the question starts with
    bool expectedResult = true;
};

const QString kT = QStringLiteral("File Open Text");
const QString kForEndLine = QStringLiteral("Batch For End, \"\"");
const QString kIfElseLine = QStringLiteral("Batch If Else, \"\"");
const QString kIfEndLine = QStringLiteral("Batch If End, \"\"");

// This wraps a value as a File Open Text line, the command these cases use to show what reached
// dispatch.
QString t(const QString &value) { return line(kT, value); }

// A For loop leaves its variable at the last value instead of stepping past the end. "1 to 3" ends
// with i at 3, and a start of 5 past an end of 1 leaves 5. In the body that adds 1 to i: i=1
// plays, then i becomes 2 and the End steps it to 3; then 3, 4, 5; then i=5 plays, i becomes 6 and
// the loop ends, giving "after 6". "x%%b%%" stores "x%b%", which expands to "xy" once b is set.
std::vector<PlayCase> playCases() {
    return {
        {"plain lines, indentation, comments and blank lines",
         {{"a.cmd", {t("one"), "\t  # a comment", "", "   \t" + t("two"), "#" + t("three")}}},
         {},
         {t("one"), t("two")},
         {}},
        {"a continuation line joins its parts without a separator",
         {{"a.cmd", {"File Open Text, \"one,", "  # between", "two\"", t("three")}}},
         {},
         {"File Open Text, \"one,two\"", t("three")},
         {}},
        {"a continuation open at the end of the file is dropped",
         {{"a.cmd", {t("one"), "File Open Text, \"two,"}}},
         {},
         {t("one")},
         {}},
        {"two adjacent percent signs play as one; a lone percent sign stays",
         {{"a.cmd", {line("Batch Variable Set", "v, 7"), t("100%% of %v%"), t("50% of it")}}},
         {},
         {t("100% of 7"), t("50% of it")},
         {}},
        {"names of variables are case sensitive",
         {{"a.cmd",
           {line("Batch Variable Set", "Dekad, 1"), line("Batch Variable Set", "dekad, 2"), t("%Dekad%-%dekad%")}}},
         {},
         {t("1-2")},
         {}},
        {"Variable Set evaluates an expression; a text without one stays",
         {{"a.cmd",
           {line("Batch Variable Set", "v, 2+3"),
            line("Batch Variable Set", "w, abc"),
            line("Batch Variable Set", "x, 7/2"),
            t("%v% %w% %x%")}}},
         {},
         {t("5 abc 3.5")},
         {}},
        {"a reference inside a value is expanded in turn",
         {{"a.cmd", {line("Batch Variable Set", "a, x%%b%%"), line("Batch Variable Set", "b, y"), t("%a%")}}},
         {},
         {t("xy")},
         {}},
        {"For from 1 to 3 by 1 plays the body three times",
         {{"a.cmd", {line("Batch For Begin", "i, 1, 3, 1"), t("i=%i%"), kForEndLine, t("after %i%")}}},
         {},
         {t("i=1"), t("i=2"), t("i=3"), t("after 3")},
         {}},
        {"For from 3 down to 1 by -1",
         {{"a.cmd", {line("Batch For Begin", "i, 3, 1, -1"), t("i=%i%"), kForEndLine}}},
         {},
         {t("i=3"), t("i=2"), t("i=1")},
         {}},
        {"For bounds may be expressions; loops nest",
         {{"a.cmd",
           {line("Batch Variable Set", "n, 2"),
            line("Batch For Begin", "i, 1, %n%*1, 1"),
            line("Batch For Begin", "j, 10, 20, 10"),
            t("%i%.%j%"),
            kForEndLine,
            kForEndLine}}},
         {},
         {t("1.10"), t("1.20"), t("2.10"), t("2.20")},
         {}},
        {"a body that changes the loop variable changes the loop",
         {{"a.cmd",
           {line("Batch For Begin", "i, 1, 5, 1"),
            t("i=%i%"),
            line("Batch Variable Set", "i, %i%+1"),
            kForEndLine,
            t("after %i%")}}},
         {},
         {t("i=1"), t("i=3"), t("i=5"), t("after 6")},
         {}},
        {"a For whose start is past its end skips its body",
         {{"a.cmd",
           {line("Batch For Begin", "i, 5, 1, 1"),
            t("body"),
            line("Batch For Begin", "j, 1, 2, 1"),
            kForEndLine,
            kForEndLine,
            t("after %i%")}}},
         {},
         {t("after 5")},
         {}},
        {"a For with step 0 opens no loop: its End asks",
         {{"a.cmd", {line("Batch For Begin", "i, 1, 3, 0"), t("body"), kForEndLine, t("after")}}},
         {},
         {t("body"), t("after")},
         {"Error: For loop end without For loop begin"}},
        {"a true If plays its branch and skips the Else part",
         {{"a.cmd", {line("Batch If Begin", "2>1"), t("then"), kIfElseLine, t("else"), kIfEndLine, t("after")}}},
         {},
         {t("then"), t("after")},
         {}},
        {"a false If skips a nested block with its own Else and End",
         {{"a.cmd",
           {line("Batch If Begin", "1>2"),
            line("Batch If Begin", "1"),
            t("inner then"),
            kIfElseLine,
            t("inner else"),
            kIfEndLine,
            kIfElseLine,
            t("outer else"),
            kIfEndLine,
            t("after")}}},
         {},
         {t("outer else"), t("after")},
         {}},
        {"If at depth: true outside, false inside",
         {{"a.cmd",
           {line("Batch Variable Set", "y, 2001"),
            line("Batch If Begin", "%y%>2000"),
            line("Batch If Begin", "%y%=2002"),
            t("2002"),
            kIfElseLine,
            t("not 2002"),
            kIfEndLine,
            kIfElseLine,
            t("old"),
            kIfEndLine}}},
         {},
         {t("not 2002")},
         {}},
        {"a false If without Else or End asks, and Yes ends the file",
         {{"a.cmd", {line("Batch If Begin", "0"), t("never")}}},
         {true},
         {},
         {"Error in If-Then expression"}},
        {"an expression that cannot be evaluated asks; No halts",
         {{"a.cmd", {line("Batch If Begin", "2+"), t("never")}}},
         {false},
         {},
         {"Error in If-Then expression"},
         false},
        {"an Else before any If asks even when an End follows",
         {{"a.cmd", {kIfElseLine, t("skipped"), kIfEndLine, t("after")}}},
         {true},
         {t("after")},
         {"Error--incorrect use of ELSE"}},
        {"GoTo a later label jumps forward",
         {{"a.cmd", {line("Batch Label GoTo", "end"), t("skipped"), line("Batch Label Define", "end"), t("after")}}},
         {},
         {t("after")},
         {}},
        {"GoTo an earlier label jumps back (a counted loop)",
         {{"a.cmd",
           {line("Batch Variable Set", "n, 0"),
            line("Batch Label Define", "top"),
            line("Batch Variable Set", "n, %n%+1"),
            t("n=%n%"),
            line("Batch If Begin", "%n%<3"),
            line("Batch Label Goto", "top"),
            kIfEndLine}}},
         {},
         {t("n=1"), t("n=2"), t("n=3")},
         {}},
        {"GoTo an unknown label asks; No halts",
         {{"a.cmd", {line("Batch Label Goto", "nowhere"), t("never")}}},
         {false},
         {},
         {"nowhere Label not found!"},
         false},
        {"GoTo an unknown label asks; Yes goes on",
         {{"a.cmd", {line("Batch Label Goto", "nowhere"), t("next")}}},
         {true},
         {t("next")},
         {"nowhere Label not found!"}},
        {"an unknown command asks; Yes goes on",
         {{"a.cmd", {line("Frobnicate", "x"), t("next")}}},
         {true},
         {t("next")},
         {"Frobnicate - command not understood"}},
        {"an unknown command asks; No halts",
         {{"a.cmd", {line("Frobnicate", "x"), t("never")}}},
         {false},
         {},
         {"Frobnicate - command not understood"},
         false},
        {"a name with a leading comma ends the file",
         {{"a.cmd", {t("one"), ", \"x\"", t("never")}}},
         {},
         {t("one")},
         {}},
        {"a nested file plays, then the rest of the caller; variables are shared",
         {{"a.cmd", {line("Batch Variable Set", "v, outer"), line("Batch Play", "%dir%/b.cmd"), t("back %w%")}},
          {"b.cmd", {t("inner %v%"), line("Batch Variable Set", "w, set inside")}}},
         {},
         {t("inner outer"), t("back set inside")},
         {}},
        {"Batch Close in a nested file ends only that file",
         {{"a.cmd", {line("Batch Play", "%dir%/b.cmd"), t("back")}},
          {"b.cmd", {t("inner"), "Batch Close, \"\"", t("never")}}},
         {},
         {t("inner"), t("back")},
         {}},
        {"Batch Close in the outermost file ends the play",
         {{"a.cmd", {t("one"), "Batch Close, \"\"", t("never")}}},
         {},
         {t("one")},
         {}},
        {"labels are local to their file",
         {{"a.cmd", {line("Batch Label Define", "top"), line("Batch Play", "%dir%/b.cmd")}},
          {"b.cmd", {line("Batch Label Goto", "top"), t("inner")}}},
         {true},
         {t("inner")},
         {"top Label not found!"}},
        {"a nested play of a missing file halts the caller",
         {{"a.cmd", {t("before"), line("Batch Play", "%dir%/none.cmd"), t("never")}}},
         {},
         {t("before")},
         {},
         false},
        {"a halted nested play makes the caller's play fail",
         {{"a.cmd", {line("Batch Play", "%dir%/b.cmd"), t("never")}}, {"b.cmd", {line("Frobnicate", "")}}},
         {false},
         {},
         {"Frobnicate - command not understood"},
         false},
    };
}

class BatchPlayTable : public BatchBench {};

// The fixture's SetUp and TearDown run around each case by hand, so every case starts from a fresh
// bench and directory.
TEST_F(BatchPlayTable, LanguageCases) {
    for (const PlayCase &c : playCases()) {
        SCOPED_TRACE(c.title);
        SetUp();
        QString first;
        for (const auto &[name, lines] : c.files) {
            const QString file = write(name, lines);
            if (first.isEmpty()) first = file;
        }
        answers = c.answers;
        played.clear();
        questions.clear();
        warnings.clear();
        // %dir% in the cases names the temporary directory: a variable of the play.
        BatchVars.append({"dir", dir.path()});
        // The count matches the one variable appended above.
        BatchVarCount = 1;
        BatchMode = kBatchPlaying;
        const bool result = BatchRun(first);
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(played, c.expectedPlayed);
        // On a count mismatch, the questions actually asked are printed.
        ASSERT_EQ(questions.size(), c.expectedQuestions.size()) << questions.join(" | ").toStdString();
        for (qsizetype i = 0; i < questions.size(); ++i) {
            EXPECT_TRUE(questions[i].startsWith(c.expectedQuestions[i])) << questions[i].toStdString();
            // The question about an unknown command comes with the warning sign.
            EXPECT_EQ(warnings.contains(questions[i]), questions[i].contains(" - command not understood"))
                << questions[i].toStdString();
        }
        // Whatever way a case ends, the play goes back to idle and level 0, and it clears every
        // variable, including dir.
        EXPECT_EQ(BatchMode, kBatchIdle);
        EXPECT_EQ(BatchLevel, 0);
        EXPECT_TRUE(BatchVars.isEmpty());
        // A play that gives false must have ended with BatchRun's halt report.
        if (!c.expectedResult) {
            ASSERT_FALSE(reports().empty());
            EXPECT_TRUE(reports().back().message.startsWith("Batch file execution halted\r\nCommand = "));
            EXPECT_EQ(reports().back().routine, "FormMain.BatchRun");
        }
        TearDown();
    }
}

// a expands to "x%b%", and b expands to "y%a%", so expanding %a% would never end. The loop is
// reported once under a's name, and then the play halts before anything runs.
TEST_F(BatchBench, VariableReferringToItselfStopsWithAReport) {
    const QString file =
        write("a.cmd",
              {line("Batch Variable Set", "a, x%%b%%"), line("Batch Variable Set", "b, y%%a%%"), t("%a%"), t("never")});
    EXPECT_FALSE(play(file));
    EXPECT_TRUE(played.isEmpty());
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].message, "Batch variable a refers to itself: its expansion was stopped");
    EXPECT_EQ(reports()[0].routine, "Batchwrk.BatchSubstituteVariables");
    EXPECT_TRUE(reports()[1].message.startsWith("Batch file execution halted"));
}

// Only one prompt appears even though %Year% is used twice. The accepted answer defines the
// variable for the rest of the play.
TEST_F(BatchBench, UndefinedVariableIsAskedWithItsSavedAnswer) {
    BatchSaveAnswer("Year", "1999");
    typing.push_back({});  // OK with the offered value
    EXPECT_TRUE(play(write("a.cmd", {t("%Year%"), t("%Year%")})));
    EXPECT_EQ(played, QStringList({t("1999"), t("1999")}));
    EXPECT_EQ(dialogPrompts, QStringList({"Variable value - Year"}));
}

// The cancel flag set during "one" takes effect once that command returns, so "two" never plays.
TEST_F(BatchBench, CancelFlagHaltsAfterTheCommand) {
    cancelAfterNext = true;
    EXPECT_FALSE(play(write("a.cmd", {t("one"), t("two")})));
    EXPECT_EQ(played, QStringList({t("one")}));
    EXPECT_EQ(reports().back().message, "Batch file execution halted\r\nCommand = File Open Text");
}

// A command that reports a failure halts a running batch after it: the rest
// of the file is not played, the play gives false, the halt is reported, and
// the state goes back to what it was before the play (a recording going on
// is kept). A request served unattended gets both reports in its answer.
TEST_F(BatchBench, FailureReportedByACommandHaltsThePlay) {
    const QString file = write("a.cmd", {t("fails"), t("never")});
    // The hook reports a failure while "fails" is dispatched, as a real command would report
    // during its run.
    dispatchHook = [this] {
        if (played.back() == t("fails")) ErrorMessage("Process run failed", QStringLiteral("FormProcess.Run"));
    };
    struct Row {
        const char *what;
        qint16 mode;
        bool recording;
        bool request;
    };
    const Row rows[] = {
        {"play", kBatchPlaying, false, false},
        {"debug", kBatchDebugging, false, false},
        {"play while recording", kBatchPlaying, true, false},
        {"request", kBatchPlaying, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        reports().clear();
        played.clear();
        AnswerText.clear();
        // The recording is started through the menu handler, with the file name typed into its
        // dialog, before the play begins.
        if (r.recording) {
            typing.push_back({path("rec.cmd")});
            MenuBatchNew(NamedCall("Batch Record"));
            ASSERT_EQ(BatchMode, kBatchRecording);
        }
        bool result = true;
        {
            // The request scope lives only around the play, so the checks below read AnswerText
            // after the request has ended.
            std::optional<RequestServingScope> serving;
            if (r.request) serving.emplace();
            result = PlayBatchFile(file, r.mode);
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(played, QStringList({t("fails")}));
        const QString halted = "Batch file execution halted\r\nCommand = File Open Text";
        if (r.request) {
            EXPECT_TRUE(AnswerText.contains("Process run failed")) << AnswerText.toStdString();
            EXPECT_TRUE(AnswerText.contains(halted)) << AnswerText.toStdString();
        } else {
            EXPECT_EQ(messages(), QStringList({"Process run failed", halted}));
        }
        EXPECT_EQ(BatchMode, r.recording ? kBatchRecording : kBatchIdle);
        // The played lines are not written to the recording that was running, so closing it leaves
        // an empty file.
        if (r.recording) {
            MenuBatchClose();
            EXPECT_EQ(read(path("rec.cmd")), "");
        }
    }
}

// When serving a request, nothing may ask the user. An unknown command halts at once, and the halt
// goes into the request's answer.
TEST_F(BatchBench, UnknownCommandWhileServingARequestHaltsWithoutAsking) {
    RequestServingScope serving;
    AnswerText.clear();
    EXPECT_FALSE(play(write("a.cmd", {line("Frobnicate", ""), t("never")})));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(AnswerText.contains("Batch file execution halted\r\nCommand = Frobnicate")) << AnswerText.toStdString();
}

// The byte-order mark before a batch file's first line is dropped, and the
// line plays. A line that holds one anywhere else (before a later line, in
// the middle of a line, in a line of Latin-1) is refused as every program
// refuses it, naming the mark: the play halts on it, the lines before it
// played; a request's answer tells the same, and nothing asks.
TEST_F(BatchBench, AByteOrderMarkOnlyBeginsABatchFile) {
    // These are the UTF-8 bytes of U+FEFF, the character that the refusal names as <byte-order
    // mark>.
    const QByteArray mark = "\xef\xbb\xbf";
    const QString refusal = QStringLiteral(
        "A byte-order mark stands inside a command (a mark may only stand before a text's first line): ");
    const struct {
        const char *where;
        QByteArray bytes;
        bool request;  // served as a request
        QStringList played;
        QString refused;  // the refusal reported, or none
    } cases[] = {
        {"before the first line",
         mark + t("one").toUtf8() + "\r\n" + t("two").toUtf8(),
         false,
         {t("one"), t("two")},
         {}},
        {"before a later line",
         t("one").toUtf8() + "\r\n" + mark + t("two").toUtf8() + "\r\n" + t("three").toUtf8(),
         false,
         {t("one")},
         refusal + "<byte-order mark>" + t("two")},
        {"in the middle of a line",
         "File Open Text, \"o" + mark + "ne\"",
         false,
         {},
         refusal + "File Open Text, \"o<byte-order mark>ne\""},
        {"before a later line of Latin-1",
         t("one").toUtf8() + "\r\n" + mark + "File Open Text, \"R\xe9gion\"",
         false,
         {t("one")},
         refusal + QStringLiteral("<byte-order mark>File Open Text, \"R\u00e9gion\"")},
        {"before a later line of a request",
         t("one").toUtf8() + "\r\n" + mark + t("two").toUtf8(),
         true,
         {t("one")},
         refusal + "<byte-order mark>" + t("two")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        played.clear();
        questions.clear();
        reports().clear();
        AnswerText.clear();
        QFile file(path("marked.cmd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        std::optional<RequestServingScope> serving;
        if (c.request) serving.emplace();
        // The play succeeds only in the case with no refusal, where the mark stands before the
        // first line.
        EXPECT_EQ(play(path("marked.cmd")), c.refused.isEmpty());
        // The request scope ends before the checks, so AnswerText is complete when it is read.
        serving.reset();
        EXPECT_EQ(played, c.played);
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(BatchMode, kBatchIdle);
        // A request's reports are collected in its answer, while other reports are shown as
        // messages, so both are checked the same way.
        const QString told = c.request ? AnswerText : messages().join(u'|');
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << qPrintable(told);
            continue;
        }
        EXPECT_TRUE(told.contains(c.refused)) << qPrintable(told);
        // The halt names the command as the refusal does.
        EXPECT_TRUE(told.contains(QStringLiteral("Command = <byte-order mark>")) ||
                    told.contains(QStringLiteral("Command = File Open Text")))
            << qPrintable(told);
        // The mark itself never reaches the user's text, only its placeholder.
        EXPECT_FALSE(told.contains(QChar(0xfeff))) << qPrintable(told);
    }
}

// The refusal of a mark inside a command, and the mark it names, in the
// interface language; the command's names shown as one line.
TEST_F(BatchBench, AByteOrderMarksRefusalSpeaksTheInterfaceLanguage) {
    // The line holds a mark and an escape character. The refusal shows the escape character as the
    // text \x1B, so the command reads as one printable line.
    QFile file(path("marked.cmd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("File Open Text, \"o\xef\xbb\xbfne\x1b[2J\"");
    file.close();
    const struct {
        const char *language;
        const char *refusal;
    } cases[] = {
        {"French",
         "Une marque d'ordre des octets se trouve dans une commande (une marque ne peut se trouver qu'avant la "
         "première ligne d'un texte) : File Open Text, \"o<marque d'ordre des octets>ne\\x1B[2J\""},
        {"Spanish",
         "Hay una marca de orden de bytes dentro de un comando (una marca solo puede estar antes de la primera "
         "línea de un texto): File Open Text, \"o<marca de orden de bytes>ne\\x1B[2J\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // English is restored before any ASSERT can return early, so a failure cannot leave later
        // tests in French or Spanish.
        SetLanguageOffset(c.language);
        MessageRecorder shown;
        EXPECT_FALSE(play(path("marked.cmd")));
        SetLanguageOffset("English");
        ASSERT_FALSE(shown.messages.isEmpty());
        EXPECT_TRUE(shown.messages[0].text.contains(QString::fromUtf8(c.refusal)))
            << qPrintable(shown.messages[0].text);
        EXPECT_EQ(BatchMode, kBatchIdle);
    }
}

TEST_F(BatchBench, MissingFileIsReportedAndLeavesTheStateIdle) {
    EXPECT_FALSE(play(path("none.cmd")));
    EXPECT_EQ(messages(), QStringList({"Batch file does not exist - " + path("none.cmd")}));
    EXPECT_EQ(BatchMode, kBatchIdle);
}

// A line that plays a file without naming one is told so, and its play
// halts on it.
TEST_F(BatchBench, APlayOfNoFileNameSaysSo) {
    // The empty name still goes through the missing-file report, with nothing after the dash.
    EXPECT_FALSE(play(write("a.cmd", {line("Batch Play", ""), t("never")})));
    EXPECT_TRUE(played.isEmpty());
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().constFirst(), "Batch file does not exist - ");
    EXPECT_EQ(BatchMode, kBatchIdle);
}

// In another interface language the box of a play of no file speaks that
// language, title and text, as the string table holds them.
TEST_F(BatchBench, APlayOfNoFileNameSaysSoInTheInterfaceLanguage) {
    const QString file = write("a.cmd", {line("Batch Play", ""), t("never")});
    for (const char *language : {"French", "Spanish"}) {
        SCOPED_TRACE(language);
        SetLanguageOffset(language);
        MessageRecorder shown;
        EXPECT_FALSE(play(file));
        SetLanguageOffset("English");
        ASSERT_FALSE(shown.messages.isEmpty());
        // The title and text are looked up by the same string ids that English uses, shifted by
        // the language's offset.
        const int offset = QByteArray(language) == "French" ? kOffsetFrench : kOffsetSpanish;
        EXPECT_EQ(shown.messages[0].title, string_table::find(8402 + offset));
        EXPECT_EQ(shown.messages[0].text, string_table::find(8500 + offset));
        EXPECT_EQ(BatchMode, kBatchIdle);
    }
}

// The command changes DrawCoords while the file plays, and the play restores the value it found.
TEST_F(BatchBench, PlayLeavesDrawCoordsAsItFoundThem) {
    DrawCoords = "1,2";
    const QString file = write("a.cmd", {t("x")});
    dispatchHook = [] { DrawCoords = "changed"; };
    EXPECT_TRUE(play(file));
    EXPECT_EQ(DrawCoords, "1,2");
}

// The German locale writes decimals with a comma, yet 7/2 still shows as 3.5. The old default is
// restored before the checks so that a failing check cannot leave it set.
TEST_F(BatchBench, NumbersUseAPeriodInEveryLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool result = play(write(
        "a.cmd",
        {line("Batch Variable Set", "x, 7/2"), line("Batch For Begin", "i, -2, -1, 1"), t("%x% %i%"), kForEndLine}));
    QLocale::setDefault(previous);
    EXPECT_TRUE(result);
    EXPECT_EQ(played, QStringList({t("3.5 -2"), t("3.5 -1")}));
}

TEST_F(BatchBench, LinesInFrenchOrSpanishPlay) {
    // The French and Spanish names of "File Open Text" stand 10000 and 20000
    // ids above the English one.
    qint16 id = 0;
    // The English id of File Open Text is found by scanning the English name table.
    for (const FunctionNameEntry &e : FunctionNamesEnglish)
        if (e.text == kT) id = e.id;
    ASSERT_NE(id, 0);
    const QString french = string_table::find(id + 10000).value_or(QString());
    const QString spanish = string_table::find(id + 20000).value_or(QString());
    ASSERT_NE(french, kT);
    // The upper-cased Spanish name still plays, so names are matched without regard to case. Each
    // line reaches dispatch as written.
    EXPECT_TRUE(play(write("a.cmd", {line(french, "fr"), line(spanish.toUpper(), "es")})));
    EXPECT_EQ(played, QStringList({line(french, "fr"), line(spanish.toUpper(), "es")}));
}

TEST_F(BatchBench, ANestedPlayInALongLoopDoesNotPileUp) {
    // Each pass plays the other file; the passes must not nest one call inside
    // the other (ten thousand of them overflowed the stack).
    const QString inner = write("b.cmd", {t("in %i%")});
    const QString outer = write(
        "a.cmd", {line("Batch For Begin", "i, 1, 10000, 1"), line("Batch Play", inner), kForEndLine, t("after %i%")});
    EXPECT_TRUE(play(outer));
    // 10000 inner lines plus the final "after" line make 10001.
    ASSERT_EQ(played.size(), 10001);
    EXPECT_EQ(played[9999], t("in 10000"));
    EXPECT_EQ(played.last(), t("after 10000"));
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_EQ(BatchLevel, 0);
}

TEST_F(BatchBench, StopReachesALoopOfControlLinesAlone) {
    // The user presses Stop while a GoTo loop that never ends plays; only the
    // play loop itself can let that press through.
    int passes = 0;
    const auto evaluate = Batchwrk->evaluate;
    // The wrapped evaluator counts If evaluations. It forces a halt after 1000 passes only so that
    // a missed Stop ends the test rather than hanging it.
    Batchwrk->evaluate = [&](QString &expression, float &result) {
        if (++passes > 1000) BatchMode = kBatchHalted;  // the press never arrived
        return evaluate(expression, result);
    };
    // The queued Stop runs only when the event loop gets control, which during the play can only
    // happen from inside the play loop.
    QMetaObject::invokeMethod(
        qApp, [] { MenuBatchClose(); }, Qt::QueuedConnection);
    EXPECT_FALSE(play(write("a.cmd",
                            {line("Batch Label Define", "top"),
                             line("Batch If Begin", "1"),
                             line("Batch Label Goto", "top"),
                             kIfEndLine})));
    // At most one evaluation shows that the Stop arrived before the GoTo loop came round again.
    EXPECT_LE(passes, 1);
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_EQ(BatchLevel, 0);
    // The play ended by the user's Stop is reported once.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reports()[0].message.startsWith("Batch file execution halted"));
}

TEST_F(BatchBench, AFileThatPlaysItselfWithoutEndIsStopped) {
    // Every open file adds a call to the stack: a runaway nesting must end
    // with a report before the stack overflows.
    const QString a = path("a.cmd");
    // The file plays itself before any other line, so levels pile up until pushing one more fails.
    // The last message names Batch Play.
    write("a.cmd", {line("Batch Play", a), t("never")});
    EXPECT_FALSE(play(a));
    EXPECT_TRUE(played.isEmpty());
    EXPECT_TRUE(messages().contains("Couldn't add another batch file to the stack--possibly out of system resources"));
    EXPECT_EQ(messages().last(), "Batch file execution halted\r\nCommand = Batch Play");
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_EQ(BatchLevel, 0);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
