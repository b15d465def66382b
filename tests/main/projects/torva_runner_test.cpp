// The TORVA runner against a recording stand-in of the interpolation
// library: what each step passes, in which language, and how a code is
// reported.
#include "projects/torva_runner.h"

#include "commands/current_command.h"
#include "commands/process_options.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/running_command.h"
#include "message_recorder.h"
#include "ucal32_recorder.h"

#include <QDir>
#include <QLocale>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

// The TORVA commands as the runner sees them: their names and option sets.
const CommandRecord kTorvaCommands[] = {
    {.name = "Process TORVA Automatic A", .fields = &option_sets::processTorvaAutomaticA},
    {.name = "Process TORVA Automatic B", .fields = &option_sets::processTorvaAutomaticB},
    {.name = "Process TORVA Assisted", .fields = &option_sets::processTorvaAssisted},
    {.name = "Process TORVA Ratio File", .fields = &option_sets::processTorvaRatioFile},
    {.name = "Process TORVA Grid", .fields = &option_sets::processTorvaGrid},
    {.name = "Process TORVA Image", .fields = &option_sets::processTorvaImage},
};

// The call of the TORVA command `name`, in any letter case.
CommandCall torvaCall(const QString &name) {
    for (const CommandRecord &command : kTorvaCommands)
        if (name.compare(QLatin1String(command.name), Qt::CaseInsensitive) == 0) return {.record = &command};
    return {};
}

// The text of the error box of a report with a routine label.
QString box(const QString &message, const QString &routine) {
    return GetText(8400) + u' ' + message + QStringLiteral("\r\n") + GetText(8401) + u' ' + routine;
}

class TorvaRunner : public ::testing::Test {
protected:
    void SetUp() override {
        TorvaInDatName = "/data/st.dat";
        TorvaOutDatName = "/data/ratio.dat";
        TorvaRefImgName = "/data/bg.img";
        TorvaRelation = "P";
        TorvaNumPixels = 9;
        TorvaDelimiter = "COMMA";
        TorvaMissing = "-9999";
        TorvaKeepMissing = "Y";
        TorvaDistance = 12.5f;
        TorvaRadius = 1000;
        TorvaNumStations = 10;
        TorvaGrdName = "/data/grid.grd";
        TorvaImgName = "/data/rain.img";
        TorvaImageType = 200;
        TorvaSlope = 0.1f;
        TorvaIntercept = -2;
        TorvaTempDir = "/data/tmp";
        Preferences.LangName = "English";
        SetLanguageOffset(Preferences.LangName);
        BatchMode = kBatchIdle;
        opened_ = 0;
    }
    void TearDown() override {
        SetLanguageOffset("English");
        BatchMode = kBatchIdle;
    }
    // Runs the step and answers the one call of a step it made.
    Ucal32Call run(const QString &command) {
        RunTORVA(torvaCall(command));
        const auto steps = library.steps();
        EXPECT_EQ(steps.size(), 1u) << command.toStdString();
        library.calls.clear();
        return steps.empty() ? Ucal32Call{} : steps.front();
    }
    void setLanguage(const char *name) {
        Preferences.LangName = name;
        SetLanguageOffset(Preferences.LangName);
    }

    QScopedValueRollback<QString> function_{CurrentFunction};
    QScopedValueRollback<QString> langName_{Preferences.LangName};
    QScopedValueRollback<QString> tempDir_{TorvaTempDir};
    QScopedValueRollback<QString> delimiter_{TorvaDelimiter};
    QScopedValueRollback<QString> keep_{TorvaKeepMissing};
    QScopedValueRollback<QString> txtName_{TxtName};
    QScopedValueRollback<qint16> imageType_{TorvaImageType};
    Ucal32Recorder library;
    MessageRecorder messages;
    Mvp5ProgressSink sink_{};
    int opened_ = 0;
    SeamGuard host_ = torvaHost.replace({[this] { return &sink_; }, [this] { ++opened_; }});
};

TEST_F(TorvaRunner, EachStepPassesItsValuesInTheLibrarysOrder) {
    EXPECT_EQ(run("Process TORVA Ratio File").arguments,
              (QStringList{"0", "0", "/data/st.dat", "/data/ratio.dat", "/data/bg.img", "P", "9", ",", "-9999", "Y"}));
    EXPECT_EQ(
        run("Process TORVA Grid").arguments,
        (QStringList{"0", "0", "/data/ratio.dat", "/data/grid.grd", "/data/bg.img", "12.5", "1000", "10", "-9999"}));
    EXPECT_EQ(run("Process TORVA Image").arguments,
              (QStringList{"0", "0", "/data/grid.grd", "/data/rain.img", "/data/bg.img", "P", "200", "0.1", "-2"}));
    EXPECT_EQ(run("PROCESS TORVA AUTOMATIC B").arguments,
              (QStringList{"/data/tmp/",
                           "0",
                           "/data/st.dat",
                           "/data/bg.img",
                           "P",
                           "9",
                           ",",
                           "-9999",
                           "12.5",
                           "1000",
                           "10",
                           "/data/rain.img",
                           "200",
                           "0.1",
                           "-2"}));
    EXPECT_EQ(run("Process TORVA Assisted").arguments,
              (QStringList{"/data/st.dat", "0", "/data/bg.img", "/data/rain.img", "-9999", "/data/tmp/"}));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// Numbers go with "." whatever the locale says.
TEST_F(TorvaRunner, NumbersHaveAPointInEveryLocale) {
    QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TorvaDistance = 0.25f;
    TorvaRadius = 1234567.f;
    EXPECT_EQ(run("Process TORVA Grid").arguments.mid(5, 2), (QStringList{"0.25", "1234567"}));
    QLocale::setDefault(saved);
    EXPECT_EQ(torva::NumberText(1.0f / 3), "0.3333333");
}

// The words for comma and blank of all three languages work in every
// interface language; other texts pass unchanged.
TEST_F(TorvaRunner, DelimiterWordsOfEveryLanguage) {
    struct Case {
        const char *typed;
        const char *passed;
    } cases[] = {
        {"comma", ","},
        {"Virgule", ","},
        {"COMA", ","},
        {"space", " "},
        {"espace", " "},
        {"ESPACIO", " "},
        {"", " "},
        {";", ";"},
        {",", ","},
        {"TAB", "TAB"},
    };
    for (const char *language : {"English", "French", "Spanish"}) {
        setLanguage(language);
        for (const Case &c : cases) {
            TorvaDelimiter = c.typed;
            EXPECT_EQ(run("Process TORVA Ratio File").arguments[7], c.passed) << language << " " << c.typed;
        }
    }
}

TEST_F(TorvaRunner, KeepMissingIsTheInterfaceLanguagesYesLetter) {
    struct Case {
        const char *language, *typed, *passed;
    } cases[] = {
        {"English", "y", "Y"},
        {"English", "N", "F"},
        {"English", "yes", "F"},
        {"French", "o", "Y"},
        {"French", "y", "F"},
        {"Spanish", "S", "Y"},
        {"Spanish", "", "F"},
    };
    for (const Case &c : cases) {
        setLanguage(c.language);
        TorvaKeepMissing = c.typed;
        EXPECT_EQ(run("Process TORVA Ratio File").arguments[9], c.passed) << c.language << " " << c.typed;
    }
}

TEST_F(TorvaRunner, TheLibraryHearsTheInterfaceLanguage) {
    for (const auto &[language, index] :
         {std::pair<const char *, const char *>{"French", "1"}, {"SPANISH", "2"}, {"English", "0"}, {"German", "0"}}) {
        Preferences.LangName = language;
        EXPECT_EQ(run("Process TORVA Image").arguments[1], index) << language;
        EXPECT_EQ(run("PROCESS TORVA AUTOMATIC B").arguments[1], index) << language;
        EXPECT_EQ(run("Process TORVA Assisted").arguments[1], index) << language;
    }
}

// Automatic B and Assisted complete the directory with "/" and keep it;
// the other steps leave it alone.
TEST_F(TorvaRunner, TheTemporaryDirectoryEndsInASlash) {
    struct Case {
        const char *before;
        QString after;
    } cases[] = {
        {"/data/tmp", "/data/tmp/"},
        {"/data/tmp/", "/data/tmp/"},
        {"/data/tmp\\", "/data/tmp/"},
        {"", QDir::tempPath() + "/"},
    };
    for (const Case &c : cases) {
        for (const char *command : {"PROCESS TORVA AUTOMATIC B", "Process TORVA Assisted"}) {
            TorvaTempDir = c.before;
            const Ucal32Call call = run(command);
            EXPECT_EQ(call.function == "CalAll" ? call.arguments[0] : call.arguments[5], c.after) << command;
            EXPECT_EQ(TorvaTempDir, c.after);
        }
        for (const char *command : {"Process TORVA Ratio File", "Process TORVA Grid", "Process TORVA Image"}) {
            TorvaTempDir = c.before;
            run(command);
            EXPECT_EQ(TorvaTempDir, c.before) << command;
        }
    }
}

TEST_F(TorvaRunner, ACodeIsReportedWithTheCommandAsRoutineAndHaltsTheBatch) {
    struct Case {
        int32_t code;
        const char *text;
    } cases[] = {
        {1, "Process has been aborted by user"},
        {8, "Illegal 'Missing in Output' qualifier"},
        {24, "Grid dimensions too large, increase distance between gridlines"},
        {25, "Unknown TORVA Error"},
        {26, "Output file is in use by another command"},
        {30, "Unknown TORVA Error"},
        {-1, "Unknown TORVA Error"},
    };
    for (const Case &c : cases) {
        messages.messages.clear();
        BatchMode = kBatchPlaying;
        library.answer = c.code;
        run("Process TORVA Grid");
        ASSERT_EQ(messages.messages.size(), 1) << c.code;
        EXPECT_EQ(messages.messages[0].title, "ERROR");
        EXPECT_EQ(messages.messages[0].text, box(c.text, "Process TORVA Grid")) << c.code;
        EXPECT_EQ(BatchMode, kBatchHalted);
    }
}

// A file or folder that the library could not make is named in the report,
// with whose it is and why, in the library's words after the code's text.
TEST_F(TorvaRunner, AFileTheLibraryCouldNotMakeIsNamedWithWhy) {
    const QByteArray words = "no folder for the temporary files can be made in /srv/x (mallory's): Permission denied";
    library.refusal = words;
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("French")}) {
        messages.messages.clear();
        setLanguage(language.toLatin1().constData());
        library.answer = 3;
        run("Process TORVA Automatic B");
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text,
                  box(GetText(8922) + ": " + QString::fromUtf8(words), "Process TORVA Automatic B"));
    }
    // A call that refused nothing adds nothing.
    messages.messages.clear();
    library.refusal.clear();
    run("Process TORVA Automatic B");
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, box(GetText(8922), "Process TORVA Automatic B"));
}

TEST_F(TorvaRunner, RunTimeFailuresAreReportedUnderTheRunnersName) {
    // A code beyond 16 bits.
    library.answer = 70000;
    run("Process TORVA Grid");
    // An image type that is no byte for the automatic run (no call made).
    library.answer = 0;
    TorvaImageType = 300;
    RunTORVA(torvaCall("Process TORVA Automatic B"));
    EXPECT_TRUE(library.steps().empty());
    // A step name the runner does not know (no call made).
    RunTORVA(torvaCall("Process TORVA Automatic A"));
    EXPECT_TRUE(library.steps().empty());
    ASSERT_EQ(messages.messages.size(), 3);
    EXPECT_EQ(messages.messages[0].text, box("Overflow", "Process.RunTORVA"));
    EXPECT_EQ(messages.messages[1].text, box("Overflow", "Process.RunTORVA"));
    EXPECT_EQ(messages.messages[2].text, box("Function not found -Process TORVA Automatic A", "Process.RunTORVA"));
    // The image step passes a wide type on: the library refuses it.
    EXPECT_EQ(run("Process TORVA Image").arguments[6], "300");
}

TEST_F(TorvaRunner, ASuccessfulAssistedStepOpensItsSettingsUnlessABatchRuns) {
    run("Process TORVA Assisted");
    EXPECT_EQ(opened_, 1);
    EXPECT_EQ(TxtName, "/data/tmp/assist.ini");
    for (qint16 mode : {kBatchRecording, kBatchPlaying, kBatchDebugging}) {
        BatchMode = mode;
        run("Process TORVA Assisted");
        EXPECT_EQ(opened_, 1) << mode;
    }
    BatchMode = kBatchIdle;
    library.answer = 22;
    run("Process TORVA Assisted");
    EXPECT_EQ(opened_, 1);
}

// The status bar's sink is lent to the library for the call, and a click
// there stops the step only while one runs.
TEST_F(TorvaRunner, TheStatusBarShowsProgressAndStopsTheStep) {
    library.duringStep = [] { CancelTorvaRun(); };
    RunTORVA(torvaCall("Process TORVA Grid"));
    ASSERT_EQ(library.calls.size(), 4u);
    EXPECT_EQ(library.calls[0].function, "CalRunAwaySetup");
    EXPECT_EQ(library.calls[0].sink, &sink_);
    EXPECT_EQ(library.calls[1].function, "CalGrid");
    EXPECT_EQ(library.calls[2].function, "CalRunAwayCancel");
    EXPECT_EQ(library.calls[3].function, "CalRunAwaySetup");
    EXPECT_EQ(library.calls[3].sink, nullptr);
    library.calls.clear();
    CancelTorvaRun();
    EXPECT_TRUE(library.calls.empty());
}

// A stop lasts as long as the command it was asked of: a step that begins
// after the command's stop (a later line of a stopped play) is stopped as
// soon as its setup has cleared the library's request; once the command
// has ended, the next one's step runs unstopped.
TEST_F(TorvaRunner, AStepThatBeginsAfterTheCommandsStopIsStopped) {
    {
        const RunningCommand play(QStringLiteral("Batch Play"));
        ASSERT_TRUE(StopRunningCommand());
        RunTORVA(torvaCall("Process TORVA Grid"));
    }
    ASSERT_EQ(library.calls.size(), 4u);
    EXPECT_EQ(library.calls[0].function, "CalRunAwaySetup");
    EXPECT_EQ(library.calls[1].function, "CalRunAwayCancel");
    EXPECT_EQ(library.calls[2].function, "CalGrid");
    EXPECT_EQ(library.calls[3].function, "CalRunAwaySetup");
    library.calls.clear();
    {
        const RunningCommand next(QStringLiteral("Process TORVA Grid"));
        RunTORVA(torvaCall("Process TORVA Grid"));
    }
    ASSERT_EQ(library.calls.size(), 3u);
    EXPECT_EQ(library.calls[1].function, "CalGrid");
}

TEST_F(TorvaRunner, AMissingLibraryIsARunTimeFailure) {
    {
        SeamGuard none = InterpolationLibrary().ReplaceExports([](const char *) { return QFunctionPointer(nullptr); });
        RunTORVA(torvaCall("Process TORVA Grid"));
    }
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.endsWith(GetText(8401) + " Process.RunTORVA"));
    EXPECT_TRUE(messages.messages[0].text.contains("libucal32.so"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
