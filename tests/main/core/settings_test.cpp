/*
 * Tests the settings store, in which a table binds each key to a program variable with a default,
 * and load and save turn values to and from stored text. Messages that would open a box land in
 * `recorder`, and log lines are read through `LogRecorder`, so each test can check where an
 * unreadable value was reported. The `SettingsStore` fixture wipes the store and resets every
 * parameter before each test, and wipes it and restores the C locale afterwards. `StoredThreshold`
 * builds on it by replacing two exports of the processing library, so the threshold a test sets is
 * captured instead of sent on.
 */
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/settings_store.h"
#include "core/stored_threshold.h"
#include "mvp5.h"

#include "log_recorder.h"
#include "message_recorder.h"
#include "qt_print.h"
#include "stored_parameter.h"
#include "text_literals.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Stores the variable of a key of the parameter table under its key, as its
// table row writes it.
void saveVariable(const QString &key) {
    const ParameterEntry *entry = FindParameter(key);
    ASSERT_NE(entry, nullptr) << key.toStdString();
    // The stored text comes from `ParameterText`, so it has the same form a load reads back. An
    // `ASSERT` failure here returns only from this helper, not from the calling test.
    SaveParameter(key, ParameterText(*entry));
}

// Every test starts from an empty store and the defaults.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is cleared before `InitParameters` so values left by an earlier test or run
        // cannot leak into this one.
        clearStore();
        InitParameters();
    }
    void TearDown() override {
        clearStore();
        // Restored because `NumbersAreStoredWithAPointUnderAnyLocale` switches to French, whose
        // comma decimal separator would affect later tests.
        QLocale::setDefault(QLocale::c());
    }
    static void clearStore() {
        const auto store = OpenSettingsStore();
        store->clear();
    }
    // Counts messages that would be shown in a box; tests compare its size to how many reports
    // they expect.
    MessageRecorder recorder;
};

TEST_F(SettingsStore, LivesUnderTheTestsConfigHome) {
    const auto store = OpenSettingsStore();
    // The test environment sets `XDG_CONFIG_HOME`, so the store must resolve under it, never under
    // the real user's configuration.
    EXPECT_TRUE(store->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_TRUE(store->fileName().endsWith(text("veldra51/veldra51.ini")));
    EXPECT_EQ(store->format(), QSettings::IniFormat);
}

TEST_F(SettingsStore, TableHoldsEveryKeyOnce) {
    const auto table = ParameterTable();
    EXPECT_EQ(table.size(), 155u);
    QSet<QString> keys;
    for (const ParameterEntry &entry : table) keys.insert(QLatin1StringView(entry.key));
    // The set drops duplicates, so equal sizes prove each of the 155 keys appears once.
    EXPECT_EQ(qsizetype(keys.size()), qsizetype(table.size()));
    EXPECT_EQ(FindParameter(text("ImgName"))->key, std::string_view("ImgName"));
    // Lookup is case-sensitive: "imgname" finds nothing.
    EXPECT_EQ(FindParameter(text("imgname")), nullptr);
}

TEST_F(SettingsStore, DefaultsOfAnEmptyStore) {
    LoadParameters();
    LoadPreferences();
    // An empty store is not an error: loading reports nothing and every variable keeps its
    // default.
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(MainWinHeight, 420);
    EXPECT_EQ(MainWinLeft, 20);
    EXPECT_EQ(MainWinMaximize, text("False"));
    EXPECT_EQ(ImgName, text("*.IMG"));
    EXPECT_EQ(ClrName, text("*.CLR"));
    EXPECT_EQ(DifName, QString());
    EXPECT_EQ(StatsFile, QString());
    EXPECT_EQ(LegName, QString());
    EXPECT_EQ(TextFont, text("Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/"));
    EXPECT_EQ(ClrScheme, text("Red to Green"));
    EXPECT_EQ(LegRange, text("FULL"));
    EXPECT_EQ(LegType, text("Equal Intervals"));
    EXPECT_EQ(BmpCompress, 0);
    EXPECT_EQ(PltLength, 7.0f);
    EXPECT_EQ(ColorTableImageMax, 255.0f);
    EXPECT_EQ(StaPercent, 50);
    EXPECT_EQ(TorvaImageType, 200);
    EXPECT_EQ(TorvaMissing, text("-9999"));
    EXPECT_EQ(AlgebraName.size(), 2);
    EXPECT_EQ(AlgebraName.value(1), text("*.img"));
    EXPECT_EQ(AppName, text("*"));
    EXPECT_FALSE(TorvaTempDir.isEmpty());
    EXPECT_TRUE(FileTypeFilter.startsWith(text("Image (*.im?)|*.im?|Color table (*.clr)|")));
    EXPECT_TRUE(FileTypeFilter.endsWith(text("All Files (*.*)|*.*")));
    EXPECT_TRUE(GifOutput);

    EXPECT_EQ(Preferences.ShowStatusBar, text("Y"));
    EXPECT_EQ(Preferences.LangName, text("English"));
    EXPECT_EQ(Preferences.AllwaysSaveParameters, text("N"));
    EXPECT_EQ(Preferences.StatsApplication, text("xdg-open"));
    EXPECT_EQ(Preferences.SubWinHeight, 250);
    EXPECT_EQ(Preferences.PrjWidth, 180);
    EXPECT_EQ(Preferences.ComInterval, 1000);
    EXPECT_EQ(Preferences.ComHoldWait, 60);
    EXPECT_EQ(Preferences.ComInput, QString());
}

TEST_F(SettingsStore, TextDefaultsFollowTheStringTable) {
    int textDefaults = 0;
    for (const ParameterEntry &entry : ParameterTable()) {
        if (entry.defaultValue.kind != ParameterDefault::Kind::TextId) continue;
        ++textDefaults;
        EXPECT_EQ(GetText(entry.defaultValue.id), QString::fromUtf8(entry.defaultValue.text)) << entry.key;
    }
    // This guards against the loop passing with no `TextId` rows checked at all.
    EXPECT_GT(textDefaults, 0);
}

TEST_F(SettingsStore, StoredNumbersReadBackByType) {
    const struct {
        const char *key;
        const char *stored;
        const char *readBack;
    } cases[] = {
        {"TorvaSlope", "0.25", "0.25"},
        {"PointSize", "12.5", "12"},
        {"PointSize", "13.5", "14"},
        {"PointSize", "-2.5", "-2"},
        {"BmpCompress", "254.5", "254"},
        {"BmpCompress", "2", "2"},
        {"MainWinTop", " 30 ", "30"},
        {"PltLength", "1e3", "1000"},
        {"ImgName", " a b ", " a b "},
        {"DatCol", "1,2", "1,2"},
        {"ImgName", "@Variant(x)", "@Variant(x)"},
        {"AlgebraName", "x.img", "x.img"},
        {"Multiplier", "-0.5", "-0.5"},
    };
    for (const auto &c : cases) {
        // Reset per case so the row left by the previous case cannot decide this one.
        InitParameters();
        SaveParameter(text(c.key), text(c.stored));
        LoadParameters();
        EXPECT_EQ(ParameterText(*FindParameter(text(c.key))), text(c.readBack)) << c.key << " " << c.stored;
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SettingsStore, EveryVariableSurvivesARoundTrip) {
    // Give every variable a value of its own, save all, reset, load.
    int n = 0;
    QStringList written;
    for (const ParameterEntry &entry : ParameterTable()) {
        ++n;
        // Text values carry commas, equals signs, backslashes, semicolons, quotes, '#', '@' and a
        // non-ASCII letter, all of which the INI writer must escape or quote. Floats end in .125,
        // which binary holds exactly. With 155 rows, n % 200 is just n.
        QString value;
        if (std::holds_alternative<QString *>(entry.variable) || std::holds_alternative<QStringList *>(entry.variable))
            value = text("value ") + QString::number(n) + text(", with comma=and \\ back; \"quoted\" #hash @at é");
        else if (std::holds_alternative<float *>(entry.variable))
            value = QString::number(n) + text(".125");
        else
            value = QString::number(n % 200);
        ASSERT_EQ(SetParameterFromText(entry, value), NumberError::None) << entry.key;
        written << value;
    }
    for (const ParameterEntry &entry : ParameterTable()) saveVariable(QLatin1StringView(entry.key));
    // The reset to defaults means any value that matches `written` afterwards must have come from
    // the store.
    InitParameters();
    LoadParameters();
    EXPECT_TRUE(recorder.messages.isEmpty());
    int i = 0;
    for (const ParameterEntry &entry : ParameterTable()) EXPECT_EQ(ParameterText(entry), written[i++]) << entry.key;
}

TEST_F(SettingsStore, UnreadableValuesKeepTheirDefaultsAndTheRestLoad) {
    SaveParameter(text("MainWinHeight"), text("500"));
    SaveParameter(text("PointSize"), text("abc"));
    SaveParameter(text("PointStyle"), text("3"));
    SaveParameter(text("BmpCompress"), text("300"));
    SaveParameter(text("NewHeight"), text("70000"));
    // "0,5" is unreadable because only a point is accepted as the decimal separator.
    SaveParameter(text("TorvaSlope"), text("0,5"));
    SaveParameter(text("TorvaTempDir"), text("/tmp/torva"));
    LoadParameters();
    EXPECT_EQ(MainWinHeight, 500);
    EXPECT_EQ(PointSize, 10);
    EXPECT_EQ(PointStyle, 3);
    EXPECT_EQ(BmpCompress, 0);
    EXPECT_EQ(NewHeight, 1);
    EXPECT_EQ(TorvaSlope, 1.0f);
    EXPECT_EQ(TorvaTempDir, text("/tmp/torva"));
    // The four unreadable keys (not a number, 300 for `BmpCompress`, 70000, a comma decimal) keep
    // their defaults and share one report. `PointStyle` loaded, so the report leaves it out.
    ASSERT_EQ(recorder.messages.size(), 1);
    const QString report = recorder.messages[0].text;
    EXPECT_TRUE(report.contains(text("Params.LoadParameters")));
    for (const char *key : {"PointSize", "BmpCompress", "NewHeight", "TorvaSlope"})
        EXPECT_TRUE(report.contains(text(key))) << key;
    EXPECT_FALSE(report.contains(text("PointStyle")));
}

TEST_F(SettingsStore, AStoreThatCannotBeWrittenIsReportedOnce) {
    const QString file = OpenSettingsStore()->fileName();
    QFile::remove(file);
    // A folder at the file's path makes every write fail. Four saves in a row, from three
    // routines, still give one message.
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file belongs
    SaveParameter(text("ImgName"), text("rain.img"));
    SaveParameter(text("ClrName"), text("rain.clr"));
    SavePreferences();
    saveVariable(text("PointSize"));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(
        recorder.messages[0].text,
        text("Error =  The settings could not be written to ") + file + text("\r\nRoutine =  Params.SaveParameter"));

    // Writable again: the value reaches the file, and a new failure is news.
    ASSERT_TRUE(QDir(file).removeRecursively());
    SaveParameter(text("ImgName"), text("rain.img"));
    // A successful save after the failure adds no message and reaches the file under the
    // Parameters group.
    EXPECT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(QFile::exists(file));
    QSettings reread(file, QSettings::IniFormat);
    EXPECT_EQ(reread.value(text("Parameters/ImgName")).toString(), text("rain.img"));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    SaveFormSettings(text("FormOpts"), QPoint(10, 20));
    // A failure after a success is reported again, naming the routine that failed this time.
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_TRUE(recorder.messages[1].text.endsWith(text("Routine =  Params.SaveFormSettings")));
    EXPECT_TRUE(QDir(file).removeRecursively());
}

TEST_F(SettingsStore, NumbersAreStoredWithAPointUnderAnyLocale) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TorvaSlope = 0.25f;
    saveVariable(text("TorvaSlope"));
    // The stored text is "0.25" even though French would write "0,25".
    EXPECT_EQ(StoredParameter(text("TorvaSlope"), QString()), text("0.25"));
    TorvaSlope = 1;
    LoadParameters();
    EXPECT_EQ(TorvaSlope, 0.25f);
}

TEST_F(SettingsStore, PreferencesRoundTripAndBadValues) {
    Preferences.LangName = text("French");
    Preferences.ComInput = text("/srv/requests/in");
    Preferences.SubWinWidth = 640;
    Preferences.ComInterval = 250;
    SavePreferences();
    EXPECT_EQ(StoredParameter(text("SubWinWidth"), QString()), text("640"));
    const PreferencesRecord saved = Preferences;
    // Resetting the record first means the equality below proves the values came back through the
    // load.
    InitPreferences(Preferences);
    LoadPreferences();
    EXPECT_EQ(Preferences, saved);

    SaveParameter(text("SubWinHeight"), text("tall"));
    SaveParameter(text("ComInterval"), text("100000"));
    SaveParameter(text("ShowLegends"), text("N"));
    InitPreferences(Preferences);
    LoadPreferences();
    EXPECT_EQ(Preferences.SubWinHeight, 250);
    // "tall" and 100000 keep the defaults 250 and 1000, both in one message. `SubWinWidth` still
    // reads 640 because the store was not cleared after the first save.
    EXPECT_EQ(Preferences.ComInterval, 1000);
    EXPECT_EQ(Preferences.ShowLegends, text("N"));
    EXPECT_EQ(Preferences.SubWinWidth, 640);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("SubWinHeight")));
    EXPECT_TRUE(recorder.messages[0].text.contains(text("ComInterval")));

    PreferencesRecord copy;
    CopyPreferences(Preferences, copy);
    EXPECT_EQ(copy, Preferences);
}

// The request limit is read while requests may be served: a value that
// cannot be read (text, a number beyond 0 to 32767, nothing) counts as the
// default 60, and the log says so with the value; no box waits for a person.
TEST_F(SettingsStore, AnUnreadableRequestLimitCountsAsItsDefaultWithoutABox) {
    const struct {
        const char *stored;
        qint16 read;
        bool logged;
    } cases[] = {
        {"abc", 60, true},
        {"99999", 60, true},
        {"0x5", 60, true},
        {"", 60, true},
        {"-1", 60, true},
        {"0", 0, false},
        {"5", 5, false},
        {"32767", 32767, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        SaveParameter(text("ComHoldWait"), text(c.stored));
        InitPreferences(Preferences);
        // Set to 9 so the check shows a bad value yields 60, not whatever the field held before
        // the load.
        Preferences.ComHoldWait = 9;  // an earlier value is not kept either
        const LogRecorder log;
        LoadPreferences();
        EXPECT_EQ(Preferences.ComHoldWait, c.read);
        EXPECT_TRUE(recorder.messages.isEmpty());
        const QStringList said = LogRecorder::lines().filter(text("ComHoldWait"));
        ASSERT_EQ(said.size(), c.logged ? 1 : 0);
        if (!c.logged) continue;
        EXPECT_TRUE(said[0].startsWith(text("Params.LoadPreferences:"))) << qPrintable(said[0]);
        EXPECT_TRUE(said[0].contains(text("ComHoldWait = '") + text(c.stored) + u'\'')) << qPrintable(said[0]);
        EXPECT_TRUE(said[0].contains(text("0 to 32767"))) << qPrintable(said[0]);
        EXPECT_TRUE(said[0].contains(text("default 60"))) << qPrintable(said[0]);
    }
    InitPreferences(Preferences);
}

// Other settings keep their reading rules (the field stays as it was, one
// report names them), but while the preferences switch the request mode on
// the report goes to the log: a box at start would keep requests waiting
// until someone closed it.
TEST_F(SettingsStore, WhileTheRequestModeIsOnUnreadableSettingsAreLogged) {
    // Both passes store `ComPolling` and `ComInput`; only the request-mode pass adds `ComOutput`,
    // which is what switches the reports from boxes to the log.
    for (const bool requestMode : {false, true}) {
        SCOPED_TRACE(requestMode);
        // The store persists between loop passes, so each pass starts from an empty store,
        // defaults and no recorded messages.
        clearStore();
        InitParameters();
        recorder.messages.clear();
        SaveParameter(text("SubWinHeight"), text("tall"));
        SaveParameter(text("PointSize"), text("abc"));
        SaveParameter(text("ComPolling"), text("Y"));
        SaveParameter(text("ComInput"), text("/srv/requests/in"));
        if (requestMode) SaveParameter(text("ComOutput"), text("/srv/requests/out"));
        const LogRecorder log;
        LoadPreferences();
        LoadParameters();
        EXPECT_EQ(Preferences.SubWinHeight, 250);
        EXPECT_EQ(PointSize, 10);
        const QStringList logged = LogRecorder::lines();
        QStringList shown;
        for (const auto &message : recorder.messages) shown << message.text;
        for (const char *routine : {"Params.LoadPreferences", "Params.LoadParameters"}) {
            SCOPED_TRACE(routine);
            const QStringList where = requestMode ? logged : shown;
            const QStringList other = requestMode ? shown : logged;
            // Each routine reports once in the expected channel and never in the other.
            EXPECT_EQ(where.filter(text(routine)).size(), 1);
            EXPECT_TRUE(other.filter(text(routine)).isEmpty());
        }
        EXPECT_EQ(logged.filter(text("SubWinHeight = 'tall'")).size(), requestMode ? 1 : 0);
        EXPECT_EQ(logged.filter(text("PointSize = 'abc'")).size(), requestMode ? 1 : 0);
    }
    InitPreferences(Preferences);
}

TEST_F(SettingsStore, BatchVariablesAndParametersShareNoKeys) {
    // The parameter section holds exactly the keys written to it.
    SaveParameter(text("ImgName"), text("a.img"));
    const auto store = OpenSettingsStore();
    store->beginGroup(kParametersSection);
    EXPECT_EQ(store->childKeys(), QStringList{text("ImgName")});
}

TEST_F(SettingsStore, FormPlacement) {
    // Traced from the cases with a 1024x768 screen and a 200x150 window. Left and top both 0, or
    // both negative, centre the window at ((1024-200)/2, (768-150)/2) = (412, 309). A lone
    // negative left becomes 0. Left 900 is pulled back to 1024-200 = 824 and top 700 to 768-150 =
    // 618. With nothing stored, the window keeps its own (100, 100). An unreadable "abc" keeps the
    // window's left of 100.
    const QSize screen(1024, 768);
    const QRect window(100, 100, 200, 150);
    const struct {
        const char *left;
        const char *top;
        QPoint placed;
    } cases[] = {
        {"-300", "200", {0, 200}},
        {"0", "0", {412, 309}},
        {"900", "100", {824, 100}},
        {"50", "700", {50, 618}},
        {"-10", "-10", {412, 309}},
        {"30.5", "40", {30, 40}},
        {nullptr, nullptr, {100, 100}},
        {"abc", "40", {100, 40}},
    };
    for (const auto &c : cases) {
        clearStore();
        if (c.left) {
            const auto store = OpenSettingsStore();
            WriteSetting(*store, text("FormOpts"), text("Left"), text(c.left));
            WriteSetting(*store, text("FormOpts"), text("Top"), text(c.top));
        }
        EXPECT_EQ(LoadFormSettings(text("FormOpts"), window, screen), c.placed) << (c.left ? c.left : "none");
    }
    EXPECT_EQ(recorder.messages.size(), 1);  // the unreadable "abc"

    // A window larger than the screen ends at a negative place.
    clearStore();
    // The window overruns the screen by 76 and 32, so pulling it back inside gives 1024-1100 = -76
    // and 768-800 = -32.
    EXPECT_EQ(LoadFormSettings(text("FormBig"), QRect(10, 10, 1100, 800), screen), QPoint(-76, -32));

    SaveFormSettings(text("FormEditor"), QPoint(15, 25));
    EXPECT_EQ(LoadFormSettings(text("FormEditor"), window, screen), QPoint(15, 25));
}

// Provides only the two calls the yes/no helpers use. It starts partially checked, so a call that
// sets nothing is visible.
struct FakeCheckBox {
    Qt::CheckState state = Qt::PartiallyChecked;
    void setCheckState(Qt::CheckState s) { state = s; }
    Qt::CheckState checkState() const { return state; }
};

TEST(YesNo, CheckBoxesAndLetters) {
    const struct {
        const char *text;
        Qt::CheckState state;
    } toCheck[] = {
        {"Y", Qt::Checked}, {"y", Qt::Unchecked}, {"N", Qt::Unchecked}, {"Yes", Qt::Unchecked}, {"", Qt::Unchecked}};
    for (const auto &c : toCheck) {
        FakeCheckBox box;
        SetCheckFromYN(box, text(c.text));
        EXPECT_EQ(box.state, c.state) << c.text;
    }
    const struct {
        Qt::CheckState state;
        const char *yn;
    } fromCheck[] = {{Qt::Unchecked, "N"}, {Qt::Checked, "Y"}, {Qt::PartiallyChecked, "Y"}};
    for (const auto &c : fromCheck) EXPECT_EQ(GetYNFromCheck(FakeCheckBox{c.state}), text(c.yn));

    EXPECT_TRUE(IsYes(text("Y")));
    EXPECT_FALSE(IsYes(text("YES")));
    EXPECT_FALSE(IsYes(text("y")));
    EXPECT_EQ(YNFromBool(true), text("Y"));
    EXPECT_EQ(YNFromBool(false), text("N"));
}

class StoredThreshold : public SettingsStore {
protected:
    struct Call {
        QString name;
        QString parameters;
    };
    QList<Call> calls;
    int answer = 1;
    bool fetched = false;

    void SetUp() override {
        SettingsStore::SetUp();
        current = this;
    }
    void TearDown() override {
        current = nullptr;
        SettingsStore::TearDown();
    }

    // The processing library: its two exports that the thresholds use
    // answer from this test.
    static inline StoredThreshold *current = nullptr;
    static int32_t function(const char *name, const char *parameters) {
        current->calls.append({QString::fromUtf8(name), QString::fromUtf8(parameters)});
        // `answer` becomes the export's result; a test sets it to 0 for a refusal.
        return current->answer;
    }
    static void pendingError(char *message, size_t messageSize, char *routine, size_t routineSize) {
        current->fetched = true;
        // `snprintf` stays within the buffer sizes the caller passes and always terminates the
        // text.
        std::snprintf(message, messageSize, "%s", "Unable to interpret OptionFunction : PROCESS THRESHOLD");
        std::snprintf(routine, routineSize, "%s", "toplevel.interpretfunction");
    }
    // Initialised with the fixture, this guard keeps the replaced exports in force for the
    // fixture's lifetime. Any name other than the two gets a null pointer. Each `static_cast` to
    // the export's declared type checks the signature at compile time before the cast to
    // `QFunctionPointer`.
    const SeamGuard library = ProcessLibrary().ReplaceExports([](const char *name) -> QFunctionPointer {
        if (std::strcmp(name, "ProcessFunction") == 0)
            return reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::ProcessFunction)>(function));
        if (std::strcmp(name, "ProcessGetDllError") == 0)
            return reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::ProcessGetDllError)>(pendingError));
        return nullptr;
    });
};

TEST_F(StoredThreshold, SentOnlyWhenNotTheDefaultsAndValid) {
    const struct {
        qint16 lower, upper, percent;
        const char *sent;  // null: nothing sent
        bool reported;
    } cases[] = {
        {0, 0, 50, nullptr, false},
        {0, 0, 49, "0,0,49", false},
        {10, 200, 60, "10,200,60", false},
        {5, 5, 50, "5,5,50", false},
        {300, 0, 50, nullptr, true},
        {0, -1, 50, nullptr, true},
        {0, 0, 101, nullptr, true},
        {10, 5, 50, nullptr, true},
        {0, 255, 100, "0,255,100", false},
    };
    for (const auto &c : cases) {
        calls.clear();
        recorder.messages.clear();
        StaLower = c.lower;
        StaUpper = c.upper;
        StaPercent = c.percent;
        ApplyStoredThreshold();
        if (c.sent) {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].name, text("Process Threshold"));
            EXPECT_EQ(calls[0].parameters, text(c.sent));
        } else {
            EXPECT_TRUE(calls.isEmpty());
        }
        EXPECT_EQ(recorder.messages.size(), c.reported ? 1 : 0) << c.lower << "," << c.upper << "," << c.percent;
    }
}

TEST_F(StoredThreshold, ARefusalIsFetchedAndReported) {
    StaLower = 1;
    StaUpper = 10;
    // A result of 0 makes the code fetch the library's pending error; its routine text must reach
    // the message. The percent stays at its default 50, and the non-default bounds are what cause
    // the send.
    answer = 0;
    ApplyStoredThreshold();
    EXPECT_TRUE(fetched);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("toplevel.interpretfunction")));
}

TEST_F(StoredThreshold, StoredValuesReachTheEngineAfterLoading) {
    SaveParameter(text("StaLower"), text("10"));
    SaveParameter(text("StaUpper"), text("200"));
    SaveParameter(text("StaPercent"), text("60"));
    // Shows that loaded values, not only assigned ones, are what `ApplyStoredThreshold` sends.
    LoadParameters();
    ApplyStoredThreshold();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].parameters, text("10,200,60"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
