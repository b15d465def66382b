/*
 * Checks the toolbar dialog offscreen: ShowToolIcons and ShowToolProcess appear as two checkable
 * list items and ShowButtonBar as the check box, with only an exact "Y" ticking. OK writes all
 * three back as "Y" or "N" to the global Preferences record and to the store, and Cancel writes
 * nothing. Captions follow LanguageOffset, and the fixture resets the store, the preferences and
 * the language around each test.
 */
#include "shell/form_toolbars.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/settings_store.h"

#include "shell_test_support.h"
#include "stored_parameter.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class FormToolbarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        InitPreferences(Preferences);
        LanguageOffset = 0;
    }
    void TearDown() override {
        InitPreferences(Preferences);
        LanguageOffset = 0;
    }
};

TEST_F(FormToolbarsTest, LoadsTheChoices) {
    Preferences.ShowToolIcons = QStringLiteral("Y");
    // Lower case "y" leaves the second item unchecked.
    Preferences.ShowToolProcess = QStringLiteral("y");  // only the exact "Y" ticks
    Preferences.ShowButtonBar = QStringLiteral("Y");
    FormToolbars dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Toolbars"));
    EXPECT_EQ(dialog.chkHideTools->text(), QStringLiteral("Show Toolbars"));
    ASSERT_EQ(dialog.lstTools->count(), 2);
    EXPECT_EQ(dialog.lstTools->item(0)->text(), QStringLiteral("Main Tools"));
    EXPECT_EQ(dialog.lstTools->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.lstTools->item(1)->checkState(), Qt::Unchecked);
    // Despite its name, the box is ticked when ShowButtonBar is "Y".
    EXPECT_TRUE(dialog.chkHideTools->isChecked());
}

TEST_F(FormToolbarsTest, OkSavesTheThreePreferences) {
    FormToolbars dialog;
    dialog.lstTools->item(1)->setCheckState(Qt::Unchecked);
    dialog.chkHideTools->setChecked(false);
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Item 0 was not touched, so the default "Y" is written back.
    EXPECT_EQ(Preferences.ShowToolIcons, QStringLiteral("Y"));
    EXPECT_EQ(Preferences.ShowToolProcess, QStringLiteral("N"));
    EXPECT_EQ(Preferences.ShowButtonBar, QStringLiteral("N"));
    EXPECT_EQ(StoredParameter(QStringLiteral("ShowToolIcons"), QString()), QStringLiteral("Y"));
    EXPECT_EQ(StoredParameter(QStringLiteral("ShowToolProcess"), QString()), QStringLiteral("N"));
    EXPECT_EQ(StoredParameter(QStringLiteral("ShowButtonBar"), QString()), QStringLiteral("N"));
    // Closing stores the dialog's place in its own section.
    const auto store = OpenSettingsStore();
    EXPECT_NE(ReadSetting(*store, QStringLiteral("FormToolbars"), QStringLiteral("Left"), QStringLiteral("<none>")),
              QStringLiteral("<none>"));
}

TEST_F(FormToolbarsTest, CancelSavesNothing) {
    FormToolbars dialog;
    dialog.chkHideTools->setChecked(false);
    dialog.cmdCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(StoredParameter(QStringLiteral("ShowButtonBar"), QStringLiteral("<none>")), QStringLiteral("<none>"));
    // After Cancel the record keeps its default "Y".
    EXPECT_EQ(Preferences.ShowButtonBar, QStringLiteral("Y"));
}

TEST_F(FormToolbarsTest, OpensInFrench) {
    // Offset 10000 selects the French captions.
    LanguageOffset = 10000;
    FormToolbars dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Barres d'outils"));
    EXPECT_EQ(dialog.lstTools->item(1)->text(), QStringLiteral("Outils de traitement"));
    EXPECT_EQ(dialog.chkHideTools->text(), QStringLiteral("Afficher les barres d'outils"));
    EXPECT_EQ(dialog.cmdOK->text(), GetText(7420));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
