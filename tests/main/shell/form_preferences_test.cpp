// The preferences dialog offscreen: what it shows, what OK stores and what
// it refuses, Cancel, the language box and the dialog in French.
#include "shell/form_preferences.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/settings_store.h"

#include "shell_test_support.h"
#include "stored_parameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Fixture for the shared global Preferences record: every test starts from an empty settings
// store, default preferences and English captions, and TearDown puts the defaults and English back
// so no test sees another's changes.
class FormPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        InitPreferences(Preferences);
        // The default viewer, the desktop's opener, may be missing here.
        Preferences.StatsApplication.clear();
        LanguageOffset = 0;
    }
    void TearDown() override {
        InitPreferences(Preferences);
        LanguageOffset = 0;
    }
    static QString stored(const char *key) {
        return StoredParameter(QString::fromLatin1(key), QStringLiteral("<none>"));
    }
};

// Opening the dialog copies the record into the controls; a flag ticks its box only when it is
// exactly "Y", so "N" and "y" both leave it clear.
TEST_F(FormPreferencesTest, ShowsThePreferencesOnFiveTabs) {
    Preferences.SubWinWidth = 400;
    Preferences.SubWinHeight = 250;
    Preferences.ShowSplashScreen = QStringLiteral("N");
    Preferences.PrjSettings = QStringLiteral("y");  // only the exact "Y" ticks
    Preferences.StatsApplication = QStringLiteral("viewer --table");
    Preferences.ComInput = QStringLiteral("/srv/in");
    Preferences.LangName = QStringLiteral("Spanish");
    FormPreferences dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    ASSERT_EQ(dialog.tabPreferences->count(), 5);
    const QStringList tabs{"General", "Display", "Window", "Projects", "Communications"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(dialog.tabPreferences->tabText(k), tabs[k]);
    EXPECT_EQ(dialog.tabPreferences->currentIndex(), 0);
    EXPECT_EQ(qobject_cast<QLabel *>(dialog.Control("lblWindowWidth"))->text(), QStringLiteral("Window width"));
    EXPECT_EQ(dialog.TextBox("txtWindowWidth")->text(), QStringLiteral("400"));
    EXPECT_EQ(dialog.TextBox("txtWindowHeight")->text(), QStringLiteral("250"));
    // The interval was not set here, so 1000 comes from the defaults InitPreferences set up in
    // SetUp.
    EXPECT_EQ(dialog.TextBox("txtInterval")->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.CheckBox("chkSplash")->text(), QStringLiteral("Show splash screen at startup"));
    EXPECT_FALSE(dialog.CheckBox("chkSplash")->isChecked());
    // The button bar was left at its default, which ticks this box.
    EXPECT_TRUE(dialog.CheckBox("chkShowButtonBar")->isChecked());
    EXPECT_FALSE(dialog.CheckBox("chkSaveProject")->isChecked());
    EXPECT_EQ(dialog.txtEditor->text(), QStringLiteral("viewer --table"));
    EXPECT_EQ(dialog.TextBox("txtInputDir")->text(), QStringLiteral("/srv/in"));
    // The language box lists the three names in English and cannot change.
    EXPECT_FALSE(dialog.cmbLanguage->isEnabled());
    ASSERT_EQ(dialog.cmbLanguage->count(), 3);
    EXPECT_EQ(dialog.cmbLanguage->itemText(1), QStringLiteral("French"));
    // The box is disabled but still selects the stored name "Spanish" among its three entries.
    EXPECT_EQ(dialog.cmbLanguage->currentText(), QStringLiteral("Spanish"));
    EXPECT_EQ(dialog.cmdOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.cmdCancel->text(), QStringLiteral("&Cancel"));
    // Every control of the table is there, on its tab.
    for (const PreferenceRow &row : PreferenceRows()) {
        // row.control names the widget and row.tab is the index of the page it must sit on.
        QWidget *control = dialog.Control(QString::fromLatin1(row.control));
        ASSERT_NE(control, nullptr) << row.control;
        EXPECT_TRUE(dialog.tabPreferences->widget(row.tab)->isAncestorOf(control)) << row.control;
    }
    // The row count is pinned so that adding or dropping a preference must also touch this test.
    EXPECT_EQ(PreferenceRows().size(), 24u);
}

TEST_F(FormPreferencesTest, OkStoresEveryPreferenceAndARestartLoadsThem) {
    // The viewer file is placed in a temporary directory and has a space in its name, so the check
    // at OK must not split the path at that space.
    QTemporaryDir dir;
    const QString viewer = dir.filePath(QStringLiteral("table viewer"));
    // Creating the empty file is enough for the viewer check at OK to find it.
    QFile(viewer).open(QIODevice::WriteOnly);
    FormPreferences dialog;
    dialog.CheckBox("chkShowButtonBar")->setChecked(false);
    dialog.CheckBox("chkShowStatusBar")->setChecked(false);
    dialog.CheckBox("chkSplash")->setChecked(false);
    dialog.CheckBox("chkCheckRangeLUT")->setChecked(false);
    dialog.CheckBox("chkSaveParameters")->setChecked(true);
    dialog.CheckBox("chkOpenApplication")->setChecked(false);
    // The surrounding spaces must be trimmed before both the check and the store.
    dialog.txtEditor->setText(QStringLiteral("  ") + viewer + QStringLiteral("  "));
    dialog.CheckBox("chkShowLEgend")->setChecked(false);
    dialog.CheckBox("chkPersistentView")->setChecked(false);
    dialog.CheckBox("chkDistributeViewAction")->setChecked(false);
    dialog.CheckBox("chkMaximiseWindow")->setChecked(true);
    dialog.TextBox("txtWindowWidth")->setText(QStringLiteral("320"));
    dialog.TextBox("txtWindowHeight")->setText(QStringLiteral(" 240 "));
    dialog.TextBox("txtMarginX1")->setText(QStringLiteral("1"));
    dialog.TextBox("txtMarginY1")->setText(QStringLiteral("-2"));
    dialog.TextBox("txtMarginX2")->setText(QStringLiteral("3"));
    // "007" is parsed as a number, so it is stored as "7".
    dialog.TextBox("txtMarginY2")->setText(QStringLiteral("007"));
    // 32767 and, below, -32768 are the two ends of a 16-bit signed number and are both accepted.
    dialog.TextBox("txtProjectWidth")->setText(QStringLiteral("32767"));
    dialog.CheckBox("chkSaveProject")->setChecked(true);
    dialog.CheckBox("chkComPolling")->setChecked(true);
    dialog.TextBox("txtInputDir")->setText(QStringLiteral(" /srv/in "));
    dialog.TextBox("txtOutputDir")->setText(QStringLiteral("/srv/out"));
    dialog.TextBox("txtInterval")->setText(QStringLiteral("-32768"));
    // The recorder captures each message box the dialog raises; an empty list after OK means no
    // value was refused.
    BoxRecorder boxes;
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Expected text for each stored key; the last two have no control and keep their default "Y".
    const struct {
        const char *key;
        QString value;
    } expected[] = {
        {"ShowButtonBar", "N"},
        {"ShowStatusBar", "N"},
        {"ShowSplashScreen", "N"},
        {"CheckLUTRangeValidity", "N"},
        {"AllwaysSaveParameters", "Y"},
        {"OpenStatsAppl", "N"},
        {"StatsApplication", viewer},  // trimmed
        {"LangName", "English"},
        {"ShowLegends", "N"},
        {"PersistentViewActions", "N"},
        {"DistributeViewAction", "N"},
        {"SubWinMaximize", "Y"},
        {"SubWinWidth", "320"},
        {"SubWinHeight", "240"},
        {"SubWinX1", "1"},
        {"SubWinY1", "-2"},
        {"SubWinX2", "3"},
        {"SubWinY2", "7"},
        {"PrjWidth", "32767"},
        {"PrjSettings", "Y"},
        {"ComPolling", "Y"},
        {"ComInput", " /srv/in "},  // as typed
        {"ComOutput", "/srv/out"},
        {"ComInterval", "-32768"},
        // No control: they pass through.
        {"ShowToolIcons", "Y"},
        {"ShowToolProcess", "Y"},
    };
    for (const auto &e : expected) EXPECT_EQ(stored(e.key), e.value) << e.key;
    EXPECT_EQ(Preferences.SubWinY2, 7);

    // A restart reads the same record back.
    const PreferencesRecord saved = Preferences;
    // Resetting to defaults first means the equality below holds only if LoadPreferences really
    // read every value back from the store.
    InitPreferences(Preferences);
    LoadPreferences();
    EXPECT_EQ(Preferences, saved);
    // A new dialog built from the reloaded record shows the saved values, with the margin written
    // as "7".
    FormPreferences again;
    EXPECT_TRUE(again.CheckBox("chkSaveProject")->isChecked());
    EXPECT_EQ(again.TextBox("txtMarginY2")->text(), QStringLiteral("7"));
}

// Accepting the unchanged dialog must write back exactly what it loaded.
TEST_F(FormPreferencesTest, OkWithoutChangesStoresTheSameValues) {
    Preferences.SubWinWidth = 400;
    Preferences.SubWinHeight = 250;
    const PreferencesRecord before = Preferences;
    FormPreferences dialog;
    // Here OK is reached through the button's click, whereas the other tests call cmdOK_Click
    // directly.
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Preferences, before);
    EXPECT_EQ(stored("SubWinWidth"), QStringLiteral("400"));
    EXPECT_EQ(stored("SubWinHeight"), QStringLiteral("250"));
}

// The first pass uses the Cancel button and the second calls reject(); both must leave the record
// and the store untouched.
TEST_F(FormPreferencesTest, CancelStoresNothing) {
    // A viewer that does not exist would be refused at OK, so Cancel succeeding shows no check
    // runs.
    Preferences.StatsApplication = QStringLiteral("no-such-viewer");  // not checked on Cancel
    const PreferencesRecord before = Preferences;
    for (bool escape : {false, true}) {
        FormPreferences dialog;
        dialog.CheckBox("chkShowStatusBar")->setChecked(false);
        dialog.TextBox("txtWindowWidth")->setText(QStringLiteral("999"));
        if (escape)
            dialog.reject();  // what Escape and the close box do
        else
            dialog.cmdCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(Preferences, before);
        EXPECT_EQ(stored("ShowStatusBar"), QStringLiteral("<none>"));
        EXPECT_EQ(stored("SubWinWidth"), QStringLiteral("<none>"));
    }
    // Only the dialog's place was kept.
    const auto store = OpenSettingsStore();
    EXPECT_NE(ReadSetting(*store, QStringLiteral("FormPreferences"), QStringLiteral("Left"), QStringLiteral("<none>")),
              QStringLiteral("<none>"));
}

TEST_F(FormPreferencesTest, TheViewerMustNameAProgramThatExists) {
    QTemporaryDir dir;
    const QString viewer = dir.filePath(QStringLiteral("my viewer"));
    QFile(viewer).open(QIODevice::WriteOnly);
    const struct {
        QString text;
        QString missing;  // empty: accepted
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {viewer, ""},
        {"  " + viewer + "  ", ""},         // checked as it is stored
        {viewer + " --table \"a b\"", ""},  // a file, then arguments
        {"sh", ""},                         // a bare name of the search path
        {"sh -c true", ""},
        {dir.filePath("gone viewer"), dir.filePath("gone viewer")},
        {"no-such-program-anywhere --x", "no-such-program-anywhere --x"},
    };
    // MissingViewerProgram returns an empty string when the text is empty or names an existing
    // file or a program on the search path, and otherwise returns the whole text, arguments
    // included, e.g. "no-such-program-anywhere --x".
    for (const auto &c : cases) EXPECT_EQ(MissingViewerProgram(c.text), c.missing) << c.text.toStdString();

    FormPreferences dialog;
    // OK with a missing viewer must raise one box and keep the dialog open.
    dialog.txtEditor->setText(dir.filePath(QStringLiteral("gone viewer")));
    BoxRecorder boxes;
    dialog.cmdOK_Click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored("StatsApplication"), QStringLiteral("<none>"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The message is the missing path followed by catalog text 8711.
    EXPECT_EQ(boxes.boxes[0].text, dir.filePath(QStringLiteral("gone viewer")) + GetText(8711));
    // The whole entry is selected so the user can retype it, and the dialog stays on the first
    // page.
    EXPECT_EQ(dialog.txtEditor->selectedText(), dialog.txtEditor->text());
    EXPECT_EQ(dialog.tabPreferences->currentIndex(), 0);
}

TEST_F(FormPreferencesTest, ANumberBoxThatIsNoWholeNumberIn16BitsKeepsTheDialogOpen) {
    const struct {
        const char *box;
        const char *text;
        int tab;
    } cases[] = {
        {"txtWindowWidth", "", 2},
        {"txtWindowHeight", "abc", 2},
        {"txtMarginX1", "32768", 2},
        {"txtMarginY2", "-32769", 2},
        {"txtProjectWidth", "3.5", 3},
        {"txtInterval", "12 ms", 4},
    };
    // Each case uses a fresh dialog, so exactly one box is bad and the message can only be about
    // it.
    for (const auto &c : cases) {
        FormPreferences dialog;
        dialog.TextBox(c.box)->setText(QString::fromLatin1(c.text));
        BoxRecorder boxes;
        dialog.cmdOK_Click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.box;
        ASSERT_EQ(boxes.boxes.size(), 1) << c.box;
        EXPECT_EQ(boxes.boxes[0].text, GetText(8624)) << c.box;
        // The dialog turns to the page that holds the bad box: 2 for the window sizes and margins,
        // 3 for the project width, 4 for the interval.
        EXPECT_EQ(dialog.tabPreferences->currentIndex(), c.tab) << c.box;
        EXPECT_EQ(dialog.TextBox(c.box)->selectedText(), dialog.TextBox(c.box)->text()) << c.box;
        // Nothing is stored while a number is refused, not even the untouched width.
        EXPECT_EQ(stored("SubWinWidth"), QStringLiteral("<none>")) << c.box;
    }
    // PreferenceNumber trims spaces, accepts a sign and an exponent ("1e2" gives 100), and returns
    // no value for empty text, fractions, other characters or anything outside the 16-bit range.
    const struct {
        const char *text;
        std::optional<qint16> value;
    } numbers[] = {{"0", 0},
                   {" 12 ", 12},
                   {"-5", -5},
                   {"+7", 7},
                   {"32767", 32767},
                   {"1e2", 100},
                   {"", {}},
                   {"1.5", {}},
                   {"x1", {}},
                   {"65536", {}}};
    for (const auto &n : numbers) EXPECT_EQ(PreferenceNumber(QString::fromLatin1(n.text)), n.value) << n.text;
}

TEST_F(FormPreferencesTest, AnUnknownLanguageIsKeptAsStored) {
    Preferences.LangName = QStringLiteral("Klingon");
    FormPreferences dialog;
    // No entry matches "Klingon", so the box has no current item.
    EXPECT_EQ(dialog.cmbLanguage->currentIndex(), -1);
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Preferences.LangName, QStringLiteral("Klingon"));
    // With no item chosen, OK stores the unknown name unchanged.
    EXPECT_EQ(stored("LangName"), QStringLiteral("Klingon"));
}

// In French and Spanish every caption is the language's; the language box
// names the languages in it and OK keeps the stored English name.
TEST_F(FormPreferencesTest, InFrenchAndSpanishTheDialogSpeaksTheirLanguage) {
    const struct {
        qint16 offset;
        const char *title;
        const char *communications;
        const char *polling;
        const char *french;
    } cases[] = {
        {10000, "Préférences", "Communications", "Utiliser Veldra comme générateur d'images en ligne", "Français"},
        {20000, "Preferencias", "Comunicaciones", "Usar Veldra como generador de imágenes en línea", "Francés"},
    };
    for (const auto &c : cases) {
        LanguageOffset = c.offset;
        // The stored name is lower case; the box still selects French, and OK stores "French", so
        // the match ignores case.
        Preferences.LangName = QStringLiteral("french");
        BoxRecorder boxes;
        FormPreferences dialog;
        // Building the dialog in another language must not raise any box.
        EXPECT_TRUE(boxes.boxes.isEmpty()) << c.offset;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.tabPreferences->tabText(4), QString::fromUtf8(c.communications));
        EXPECT_EQ(dialog.CheckBox("chkComPolling")->text(), QString::fromUtf8(c.polling));
        EXPECT_EQ(dialog.cmbLanguage->currentText(), QString::fromUtf8(c.french));
        EXPECT_EQ(dialog.cmbLanguage->count(), 3);
        // Every caption is the table's text in the language.
        for (const PreferenceRow &row : PreferenceRows()) {
            // A row with a label carries its caption there; otherwise the control itself carries
            // the caption.
            const QWidget *captioned = dialog.Control(QString::fromLatin1(row.label ? row.label : row.control));
            const QString shown = captioned->property("text").toString();
            EXPECT_EQ(shown, GetText(row.captionId)) << row.control;
        }
        // The OK caption is catalog text 7420 in the active language.
        EXPECT_EQ(dialog.cmdOK->text(), GetText(7420));
        dialog.cmdOK_Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.offset;
        EXPECT_EQ(Preferences.LangName, QStringLiteral("French"));
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
