// Preferences set from the program's command line with automatic saving,
// through the program's own wiring: the next start reads them, in the
// preferences dialog as everywhere else.
#include "commands/current_command.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/settings_store.h"
#include "program_wiring.h"
#include "shell/form_main.h"
#include "shell/form_preferences.h"
#include "shell/program_links.h"

#include "shell_test_support.h"
#include "stored_parameter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class PreferencesCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        InitPreferences(Preferences);
        LanguageOffset = 0;
    }
    void TearDown() override {
        InitPreferences(Preferences);
        LanguageOffset = 0;
        ClearSettingsStore();
    }
    // One run of the program with `commandLine`, closed at once.
    void run(const QString &commandLine) {
        SeamScope kept;
        ProgramLinks links;
        kept.replace(splashBox, [](FormMain &) {});
        FormMain form(QStringLiteral(MVP5_PATH), libraries.path(), commandLine);
        ConnectKeepingTestSinks(links, form, kept);
        ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
        menuFile = form.MenuAction(QStringLiteral("MenuFile"))->text();
        form.close();
        DisplayLibrary().Release();
        ProcessLibrary().Release();
    }
    static QString stored(const char *key) {
        return StoredParameter(QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    LibraryDirectory libraries;
    QString menuFile;
    // The runs leave their command as the current one: put it back.
    QScopedValueRollback<QString> currentFunction{CurrentFunction};
};

TEST_F(PreferencesCommandLine, WindowSizeAndLanguageAreStoredAndTheNextStartIsInFrench) {
    SaveParameter(QStringLiteral("AllwaysSaveParameters"), QStringLiteral("Y"));
    BoxRecorder boxes;
    run(QStringLiteral("Options Define Window Size, \"N, 320, 240, 1, 2, 3, 4\""));
    const struct {
        const char *key;
        const char *value;
    } sizes[] = {{"SubWinMaximize", "N"},
                 {"SubWinWidth", "320"},
                 {"SubWinHeight", "240"},
                 {"SubWinX1", "1"},
                 {"SubWinY1", "2"},
                 {"SubWinX2", "3"},
                 {"SubWinY2", "4"}};
    for (const auto &s : sizes) EXPECT_EQ(stored(s.key), QString::fromLatin1(s.value)) << s.key;
    run(QStringLiteral("Options Language, \"French\""));
    EXPECT_EQ(stored("LangName"), QStringLiteral("French"));
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).text.toStdString();

    // The next start: French menus, and the dialog shows what was stored,
    // under its French captions.
    InitPreferences(Preferences);
    run(QStringLiteral("x"));
    EXPECT_EQ(LanguageOffset, 10000);
    EXPECT_EQ(menuFile, GetText(1000));
    EXPECT_NE(menuFile, QStringLiteral("&File"));
    Preferences.StatsApplication.clear();  // the desktop's opener may be missing here
    FormPreferences dialog;
    EXPECT_EQ(dialog.tabPreferences->tabText(2), QStringLiteral("Fenêtre"));
    EXPECT_EQ(dialog.TextBox(QStringLiteral("txtWindowWidth"))->text(), QStringLiteral("320"));
    EXPECT_EQ(dialog.TextBox(QStringLiteral("txtMarginY2"))->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog.cmbLanguage->currentText(), QStringLiteral("Français"));
    EXPECT_TRUE(dialog.CheckBox(QStringLiteral("chkSaveParameters"))->isChecked());
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored("LangName"), QStringLiteral("French"));
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).text.toStdString();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
