// Recording through the Batch menu's handlers: the dialog answers are
// scripted, and the file written at Stop is compared byte for byte.
#include "batch_bench.h"

#include "batch/batch_recording.h"

#include "commands/get_options.h"
#include "core/command_names.h"
#include "core/language.h"

#include "core/error_reporter.h"
#include "core/status_panels.h"
#include "core/string_table.h"
#include "named_command.h"
#include "qt_print.h"

#include "common/system_reason.h"
#include "core/file_dialog.h"
#include "file_safety/file_hold.h"
#include "other_command.h"

#include <QMap>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

// Fixture that drives the Batch menu's handlers as a user would: each answer a dialog should get
// is queued in typing before the handler that opens it, and file holds the path the recording is
// saved to at Stop.
class BatchRecording : public BatchBench {
protected:
    // startRecording sets it to path("rec.cmd"); the unsaveable-recording test points it into a
    // subfolder instead, so each check reads the file that this round's Stop wrote.
    QString file;
    void startRecording() {
        file = path("rec.cmd");
        // The Record dialog asks for the file name, so it is queued before MenuBatchNew runs.
        typing.push_back({file});
        MenuBatchNew(NamedCall("Batch Record"));
        // An ASSERT in a void helper only returns from the helper, so a failed start does not stop
        // the calling test; it shows up as further failures after this one.
        ASSERT_EQ(BatchMode, kBatchRecording);
    }
    // Runs a handler, handed the call of its record, with the rows typed
    // into its dialog.
    void give(CommandHandler handler, std::vector<QString> rows) {
        // Queued before the handler runs because the handler takes them when its dialog opens.
        typing.push_back(std::move(rows));
        // The record is looked up by its run pointer so the handler sees the same call the menu
        // would hand it; if no entry matches, as for the lambda in the failure test, record stays
        // null, and if several match, the last one wins.
        const CommandRecord *record = nullptr;
        for (const CommandRecord &command : *commandTable)
            if (command.run == handler) record = &command;
        handler(CommandCall{.record = record});
    }
};

TEST_F(BatchRecording, OpenBlocksAreClosedAtStop) {
    startRecording();
    give(MenuBatchForBegin, {"i", "1", "3", "1"});
    give(MenuBatchLabelDefine, {"top"});
    give(MenuBatchLabelGoto, {"top"});
    give(MenuBatchIfBegin, {"%i%>1"});
    give(MenuBatchIfBegin, {"%i%>2"});
    // With an If open, Else and End are enabled; the value is optional, so true here differs from
    // "no answer".
    EXPECT_EQ(BatchMenuEnabling().ifElseEnd, std::optional<bool>(true));
    give(MenuBatchVariableSet, {"v", "2.5"});
    // Stop: it closes the open blocks innermost first, giving two If Ends and then the For End.
    MenuBatchClose();
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_EQ(read(file),
              "Batch For Begin, \"i, 1, 3, 1\"\r\n"
              "Batch Label Define, \"top\"\r\n"
              "Batch Label GoTo, \"top\"\r\n"
              "Batch If Begin, \"%i%>1\"\r\n"
              "Batch If Begin, \"%i%>2\"\r\n"
              "Batch Variable Set, \"v, 2.5\"\r\n"
              "Batch If End, \"\"\r\n"
              "Batch If End, \"\"\r\n"
              "Batch For End, \"\"\r\n");
    // Closing blocks left open at Stop is not reported as a failure.
    EXPECT_TRUE(reports().empty());
}

TEST_F(BatchRecording, ClosedBlocksAddNothingAndCountersFollow) {
    startRecording();
    // Before any If, Else and End are disabled: false, not an empty optional.
    EXPECT_EQ(BatchMenuEnabling().ifElseEnd, std::optional<bool>(false));
    give(MenuBatchIfBegin, {"1"});
    // An Else and End given explicitly are recorded once, and Stop adds no second closing line for
    // them.
    MenuBatchIfElse(NamedCall("Batch If Else"));
    MenuBatchIfEnd(NamedCall("Batch If End"));
    give(MenuBatchForBegin, {"i", "1", "2", "1"});
    // forEnd follows the number of open For blocks: true after the Begin, false again after the
    // End.
    EXPECT_EQ(BatchMenuEnabling().forEnd, std::optional<bool>(true));
    MenuBatchForEnd(NamedCall("Batch For End"));
    EXPECT_EQ(BatchMenuEnabling().forEnd, std::optional<bool>(false));
    MenuBatchClose();
    EXPECT_EQ(read(file),
              "Batch If Begin, \"1\"\r\n"
              "Batch If Else, \"\"\r\n"
              "Batch If End, \"\"\r\n"
              "Batch For Begin, \"i, 1, 2, 1\"\r\n"
              "Batch For End, \"\"\r\n");
}

TEST_F(BatchRecording, EmptyRecordingGivesAnEmptyFile) {
    startRecording();
    // Stop with nothing recorded still writes the file, with no bytes in it.
    MenuBatchClose();
    EXPECT_EQ(read(file), "");
}

TEST_F(BatchRecording, RecordedLinePlaysBack) {
    startRecording();
    give(MenuBatchForBegin, {"i", "1", "2", "1"});
    // %i% is recorded as typed and expanded only at play, so the loop over 1..2 dispatches x1,
    // then x2.
    typing.push_back({"x%i%"});
    // SelectOptions records the command with the value its dialog was given.
    SelectOptions(NamedCall("File Open Text"));
    MenuBatchForEnd(NamedCall("Batch For End"));
    MenuBatchClose();
    EXPECT_TRUE(play(file));
    EXPECT_EQ(played, QStringList({line("File Open Text", "x1"), line("File Open Text", "x2")}));
}

// A recording that cannot be saved is never lost: Stop says why and offers
// another name; without one the recording goes on, its blocks still open,
// and the next Stop saves it whole, closing lines once.
TEST_F(BatchRecording, ARecordingThatCannotBeSavedIsKept) {
    // The limit is cut to 30 ms so the row whose file is held fails fast, and is put back at the
    // end of the test.
    const std::optional<std::chrono::milliseconds> wait = engine::hold_wait_limit();
    engine::set_hold_wait_limit(std::chrono::milliseconds(30));
    // Written by the other command, so the kept case can check that the file was left untouched.
    const QByteArray theirs = "theirs\r\n";
    // What a successful save must hold: the open If closed exactly once, whichever Stop saved it.
    const QByteArray recorded = "Batch If Begin, \"1\"\r\nFile Open Text, \"kept\"\r\nBatch If End, \"\"\r\n";
    struct Row {
        const char *what;
        std::function<void()> hinder;  // makes rec.cmd unwritable
        QString reason;                // what the report says after the path
        std::function<void()> clear;   // makes it writable again
    };
    // Declared outside the rows so that the held row's hinder and clear share the same holder.
    std::unique_ptr<OtherCommand> other;
    const Row rows[] = {
        {"its folder is gone",
         [&] { QDir(dir.path()).rename("rec-folder", "gone"); },
         "the temporary file beside it cannot be made in the folder " + path("rec-folder") + ": " +
             QString::fromLocal8Bit(engine::system_reason(ENOENT)),
         [&] { QDir(dir.path()).rename("gone", "rec-folder"); }},
        {"another command holds it",
         [&] {
             // theirs is written before the hold, giving the file known bytes to compare against
             // after the failed Stop.
             QFile f(path("rec-folder/rec.cmd"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(theirs);
             f.close();
             other = std::make_unique<OtherCommand>(path("rec-folder/rec.cmd"), theirs);
             ASSERT_TRUE(other->held());
         },
         "it is in use by another command",
         [&] { other->end(true); }},
    };
    // Each hindrance is tried twice: first declining the offered name, then choosing other.cmd.
    for (const bool chooseAnother : {false, true}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.what) + (chooseAnother ? ", another name chosen" : ", kept"));
            // Reset between rounds: reports cleared, the folder made again, and leftover files
            // removed, so the reads below see only this round's writing.
            reports().clear();
            QDir(dir.path()).mkpath("rec-folder");
            QFile::remove(path("rec-folder/rec.cmd"));
            QFile::remove(path("other.cmd"));
            // Inside rec-folder, so renaming the folder makes the file's folder disappear.
            file = path("rec-folder/rec.cmd");
            typing.push_back({file});
            MenuBatchNew(NamedCall("Batch Record"));
            give(MenuBatchIfBegin, {"1"});
            typing.push_back({"kept"});
            SelectOptions(NamedCall("File Open Text"));
            // The save is hindered after the commands are recorded and before Stop, so only the
            // write fails.
            r.hinder();
            QStringList offered;
            SeamScope chooser;
            // The chooser is replaced for this scope only; it notes each dialog's title, and
            // returning nullopt stands for the user cancelling.
            chooser.replace(fileChooser, [&](const FileDialogRequest &request) -> std::optional<QString> {
                offered << request.title;
                if (!chooseAnother) return std::nullopt;
                return path("other.cmd");
            });
            MenuBatchClose();
            // One failing Stop gives exactly one report, whether or not another name is then
            // chosen.
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_EQ(reports()[0].message,
                      "Unable to save batch file " + file + ": " + r.reason +
                          "\r\nThe recording is kept: save it under another name, or Stop again.");
            EXPECT_EQ(reports()[0].routine, "Batchwrk.BatchRecordStop");
            EXPECT_EQ(offered, QStringList({"Batch file name"}));
            // Cleared before the checks so the second Stop can write, and so the next round starts
            // unhindered.
            r.clear();
            if (chooseAnother) {
                EXPECT_EQ(BatchMode, kBatchIdle);
                EXPECT_EQ(read(path("other.cmd")), recorded);
            } else {
                // Nothing written, the recording going on; a second Stop saves it.
                EXPECT_EQ(BatchMode, kBatchRecording);
                // In the gone-folder row the file does not exist; in the held row it still holds
                // theirs, so nothing was written over it.
                EXPECT_EQ(read(file), QFile::exists(file) ? theirs : QByteArray("<missing>"));
                MenuBatchClose();
                EXPECT_EQ(BatchMode, kBatchIdle);
                EXPECT_EQ(read(file), recorded);
                // The second Stop succeeds silently: the count stays at the first Stop's one
                // report.
                EXPECT_EQ(reports().size(), 1u);
            }
        }
    }
    engine::set_hold_wait_limit(wait);
}

TEST_F(BatchRecording, PlayWhileRecordingKeepsTheRecording) {
    const QString other = write("other.cmd", {line("File Open Text", "played")});
    startRecording();
    give(MenuBatchIfBegin, {"1"});
    // Playing a file while recording dispatches its lines but records only a Batch Play line
    // naming it, and the recording goes on.
    give(MenuBatchRun, {other});
    EXPECT_EQ(BatchMode, kBatchRecording);
    EXPECT_EQ(played, QStringList({line("File Open Text", "played")}));
    typing.push_back({"after"});
    SelectOptions(NamedCall("File Open Text"));
    MenuBatchClose();
    EXPECT_EQ(read(file),
              "Batch If Begin, \"1\"\r\n"
              "Batch Play, \"" +
                  other.toUtf8() +
                  "\"\r\n"
                  "File Open Text, \"after\"\r\n"
                  "Batch If End, \"\"\r\n");
}

TEST_F(BatchRecording, RecordIsRefusedWhileRecordingOrPlaying) {
    startRecording();
    // A second Record while recording is refused with a message and leaves the first recording
    // going.
    MenuBatchNew(NamedCall("Batch Record"));
    EXPECT_EQ(messages(), QStringList({"Already making a batch file"}));
    // State is reset by hand, without Stop writing the file, so the play below starts from idle.
    BatchMode = kBatchIdle;
    BatchPopLevel(false);
    reports().clear();
    // A played file that asks to record fails the play, and its next line is never dispatched.
    const QString f = write("a.cmd", {line("Batch Record", path("x.cmd")), line("File Open Text", "never")});
    EXPECT_FALSE(play(f));
    EXPECT_EQ(messages().value(0), "Cannot have one batch file make another batch file");
    EXPECT_TRUE(played.isEmpty());
}

TEST_F(BatchRecording, StopAndControlCommandsWhileIdleAreReported) {
    // Stop and control commands while idle each report a message and open no dialog.
    MenuBatchClose();
    MenuBatchIfBegin(NamedCall("Batch If Begin"));
    MenuBatchPause(NamedCall("Batch Pause"));
    EXPECT_EQ(messages(),
              QStringList({"Don't have batch file to close",
                           "Must be making a batch file first",
                           "Must be making a batch file first"}));
    EXPECT_TRUE(dialogPrompts.isEmpty());
}

// A failure reported while recording leaves the recording going: the status
// bar still says "Recording", the commands after it are recorded too, and
// Stop writes every line with the closing lines of the open blocks.
TEST_F(BatchRecording, FailureWhileRecordingKeepsEveryLineForStop) {
    QMap<QString, QString> panels;
    // Captures status panel texts by key so the batch panel can be checked during and after the
    // recording.
    replaced.replace(statusPanels, {[&](const QString &key, const QString &text) { panels[key] = text; }, {}});
    // The first line names an unknown command, so the play halts before the second line.
    const QString halting = write("halting.cmd", {line("Frobnicate", ""), line("File Open Text", "never")});
    struct Row {
        const char *what;
        std::function<void()> fail;
        QString report;       // the message it reports first (empty: its text is not checked)
        QString routine;      // the routine label of that report
        QByteArray recorded;  // what the failing step itself adds to the recording
    };
    // Four kinds of failure, each checked by its first report, its routine label and what it adds
    // to the recording.
    const Row rows[] = {
        {"a command reports its failure",
         [] { ErrorMessage("Process run failed", QStringLiteral("FormProcess.Run")); },
         "Process run failed",
         "FormProcess.Run",
         ""},
        {"Record again", [] { MenuBatchNew(NamedCall("Batch Record")); }, "Already making a batch file", "", ""},
        {"a dialog value that does not convert",
         [&] { give([](const CommandCall &) { SelectOptions(NamedCall("File Print Current Window")); }, {"wide"}); },
         "",
         "Options.GetOptions",
         ""},
        {"a played file that halts",
         [&] {
             // No to the unknown command halts the nested play; only its Batch Play line stays in
             // the recording.
             answers.push_back(false);  // No to the unknown command
             give(MenuBatchRun, {halting});
         },
         "Batch file execution halted\r\nCommand = Frobnicate",
         "FormMain.BatchRun",
         "Batch Play, \"" + halting.toUtf8() + "\"\r\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        reports().clear();
        played.clear();
        startRecording();
        give(MenuBatchIfBegin, {"1"});
        typing.push_back({"before"});
        SelectOptions(NamedCall("File Open Text"));
        r.fail();
        // Every row must report at least once; only the first report is checked.
        ASSERT_FALSE(reports().empty());
        if (!r.report.isEmpty()) {
            EXPECT_EQ(reports()[0].message, r.report);
        }
        EXPECT_EQ(reports()[0].routine, r.routine);
        // The failure leaves the mode, the status panel and the played list as they were:
        // recording goes on, nothing from halting.cmd is dispatched.
        EXPECT_EQ(BatchMode, kBatchRecording);
        EXPECT_EQ(panels.value(kPanelBatch), "Recording");
        EXPECT_TRUE(played.isEmpty());
        typing.push_back({"after"});
        SelectOptions(NamedCall("File Open Text"));
        MenuBatchClose();
        EXPECT_EQ(BatchMode, kBatchIdle);
        // Stop clears the batch panel.
        EXPECT_EQ(panels.value(kPanelBatch), "");
        EXPECT_EQ(read(file),
                  "Batch If Begin, \"1\"\r\n"
                  "File Open Text, \"before\"\r\n" +
                      r.recorded +
                      "File Open Text, \"after\"\r\n"
                      "Batch If End, \"\"\r\n");
    }
}

TEST_F(BatchRecording, MenuItemsFollowTheState) {
    struct Row {
        qint16 state;
        std::optional<bool> play, record, stop, commands;
    };
    // Optional values per mode: false means disabled, while an empty optional is kept for a mode
    // the menu does not know.
    const Row rows[] = {{kBatchIdle, true, true, false, false},
                        {kBatchRecording, true, false, true, true},
                        {kBatchPlaying, false, false, true, false},
                        {kBatchHalted, false, false, true, false},
                        {kBatchDebugging, false, false, true, false}};
    for (const Row &r : rows) {
        BatchMode = r.state;
        const BatchMenuItems items = BatchMenuEnabling();
        EXPECT_EQ(items.play, r.play) << r.state;
        EXPECT_EQ(items.recordEditDebug, r.record) << r.state;
        EXPECT_EQ(items.stop, r.stop) << r.state;
        EXPECT_EQ(items.commands, r.commands) << r.state;
    }
    // Mode 3 is taken as unknown: the items come back without values and an error is reported
    // under the menu's routine.
    BatchMode = 3;
    const BatchMenuItems items = BatchMenuEnabling();
    EXPECT_FALSE(items.play.has_value());
    EXPECT_EQ(reports().back().message, "Unknown Batch mode");
    EXPECT_EQ(reports().back().routine, "FormMain.MenuBatch_Click");
}

TEST_F(BatchRecording, AppendToLastLineInsertsBeforeTheClosingQuote) {
    startRecording();
    give(MenuBatchLabelDefine, {"red"});
    // Appended text goes inside the last line's closing quote: "red" becomes "red,10,20".
    BatchAppendToLastLine(",10,20");
    // A line recorded with no parameters; appending to it adds the quoted part, so Bare becomes
    // Bare, "x".
    BatchAppendLine("Bare");
    BatchAppendToLastLine("x");
    MenuBatchClose();
    EXPECT_EQ(read(file), "Batch Label Define, \"red,10,20\"\r\nBare, \"x\"\r\n");
}

}  // namespace

namespace {

class BatchLanguages : public BatchRecording {
protected:
    // English is set and the names reloaded before the base teardown, so a language a test chose
    // does not carry into later tests.
    void TearDown() override {
        SetLanguageOffset("English");
        LoadFunctionNames();
        BatchRecording::TearDown();
    }
};

TEST_F(BatchLanguages, RecordingInFrenchWritesEnglishNames) {
    // With the interface in French, the recording still holds the English names.
    SetLanguageOffset("French");
    LoadFunctionNames();
    startRecording();
    give(MenuBatchLabelGoto, {"top"});
    MenuBatchIfElse(NamedCall("Batch If Else"));
    MenuBatchClose();
    EXPECT_EQ(read(file), "Batch Label GoTo, \"top\"\r\nBatch If Else, \"\"\r\n");
}

// Every name of every language of the command-name tables, as the recorder
// writes it, plays back: the dispatcher is handed the command's English
// name, whatever the interface language. A line's name is read trimmed up to
// its first comma, so a name with a blank or a comma at an end would not.
TEST_F(BatchLanguages, EveryNameOfEveryLanguagePlaysBackAsRecorded) {
    QStringList dispatched;
    BatchSeams seams = *Batchwrk;
    // A copy of the seams with only runMenuCommand replaced; returning true lets the play go on
    // through every line.
    seams.runMenuCommand = [&dispatched](const CommandCall &call) {
        // A line that names a known command gives its record's name; otherwise the name as read
        // from the line.
        dispatched << (call.record != nullptr ? call.name() : call.unknownName);
        return true;
    };
    replaced.replace(Batchwrk, seams);
    for (const char *language : {"English", "French", "Spanish"}) {
        SCOPED_TRACE(language);
        SetLanguageOffset(language);
        LoadFunctionNames();
        startRecording();
        QStringList names, english;
        // Each id has one entry per language, kBlockStep apart; every one of them is recorded as a
        // line of its own.
        for (const qint16 id : kFunctionNameIds) {
            for (int block = 0; block < string_table::kLanguages; ++block) {
                const std::optional<QString> name = string_table::find(id + block * string_table::kBlockStep);
                ASSERT_TRUE(name) << id;
                BatchRecordValues(*name, {"v"});
                names << *name;
                // The command's name: the entry's English text, or the
                // name of the one command whose entry reads otherwise.
                english << TranslateFunctionNameFromAnyLanguage(*string_table::find(id));
            }
        }
        MenuBatchClose();
        dispatched.clear();
        EXPECT_TRUE(play(file));
        // Compared in order; the loop stops at the first mismatch so one wrong name does not flood
        // the output.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString played = dispatched.value(i, QStringLiteral("<nothing>"));
            // The record's name may differ from the table's in letter case.
            if (played.compare(english[i], Qt::CaseInsensitive) != 0) {
                ADD_FAILURE() << '"' << names[i].toStdString() << "\" played as " << played.toStdString();
                break;
            }
        }
        // Every recorded line must be dispatched once, no more and no fewer.
        EXPECT_EQ(dispatched.size(), names.size());
        // A name that did not play back would raise a question; none may.
        EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    }
}

TEST_F(BatchRecording, DebugShowsEachDialogPrefilled) {
    const QString f = write(
        "a.cmd", {line("File Open Text", "a.txt"), line("Batch Play", path("b.cmd")), line("File Open Text", "after")});
    write("b.cmd", {line("File Open Text", "inner")});
    // The first line's dialog takes changed.txt; the empty row answers the Batch Play line's
    // dialog with its prefilled value.
    typing.push_back({"changed.txt"});
    typing.push_back({});  // the Batch Play line's dialog: OK
    // Debugging makes each line of the top file open its dialog filled with the recorded value.
    BatchMode = kBatchDebugging;
    EXPECT_TRUE(BatchRun(f));
    // The first dialog's value wins; the nested Batch Play plays the rest
    // without dialogs.
    EXPECT_EQ(parameters, QStringList({"changed.txt", "inner", "after"}));
    // Two dialogs: the first line's and the Batch Play line's.
    EXPECT_EQ(dialogPrompts.size(), 2);
    EXPECT_EQ(played.size(), 3);
}

TEST_F(BatchRecording, EditOpensTheFileInATextWindow) {
    QString opened;
    // Records what the window would open instead of opening one.
    Batchwrk->openTextWindow = [&](const CommandCall &call) { opened = call.parameters; };
    const QString f = write("a.cmd", {});
    typing.push_back({f});
    // Edit asks for a file name, opens it through the seam, and leaves the name and the command in
    // TxtName and CurrentFunction.
    MenuBatchEdit(NamedCall("Batch Edit"));
    EXPECT_EQ(opened, f);
    EXPECT_EQ(TxtName, f);
    EXPECT_EQ(CurrentFunction, "Batch Edit");
}

TEST_F(BatchRecording, PreloadedCommandLineValuesAreRead) {
    // With values preloaded, GetOptions reads them from the parameters instead of a dialog.
    ParamsPreloaded = true;
    CurrentParameters = "one, 2";
    QString a;
    qint16 b = 0;
    // Unused slots keep their dummies; the first two are pointed at a and b, matching the count of
    // 2 below.
    auto valueSlots = veldra::commands::dummySlots();
    valueSlots[0] = &a;
    valueSlots[1] = &b;
    int16_t n = 2;
    EXPECT_TRUE(GetOptions(CommandCall{.record = nullptr, .parameters = "one, 2"}, n, valueSlots));
    EXPECT_EQ(a, "one");
    EXPECT_EQ(b, 2);
    // The parameters are written back without the blank after the comma: "one, 2" becomes "one,2".
    EXPECT_EQ(CurrentParameters, "one,2");
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
