// The legend definition editor's window, offscreen: what it shows, the type
// list's hint, one window for the command, and closing by File Exit and by
// the close box.
#include "colour/form_legend.h"

#include "commands/command_seams.h"
#include "core/parameters.h"
#include "core/seam.h"
#include "report_recorder.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

using namespace ::colour;

namespace {

// Opens the editor through its command over a temporary legend file with three keys. The window is
// held in a QPointer, which turns null once Qt deletes the form. Each rollback puts its legend
// global back when the fixture is destroyed.
class LegendWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reports().clear();
        // Every yes/no question is recorded by its title and answered No, so closing over changed
        // boxes discards the edit instead of writing it.
        seams.replace(veldra::commands::yesNoAsker, [this](const QString &, const QString &title) {
            questions << title;
            return false;
        });
        QFile file(dir.filePath("rain.leg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The lines end in CRLF and give only Type, NrOfCategories and LegTitle, so the other
        // boxes show what the reader makes of absent keys.
        file.write("Type=5 Logarithmic\r\nNrOfCategories=12\r\nLegTitle=Rain\r\n");
        file.close();
        // LegName must hold the full path before the command runs, because the command loads the
        // file it names.
        LegName = file.fileName();
        OptionsEditLegendFile();
        form = FormLegend::instance();
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override {
        if (form) {
            // Copying the current box texts into editor.saved makes the close find nothing
            // changed, so teardown asks no question and writes nothing. The QPointer check skips a
            // form that a test already deleted.
            form->editor.saved = form->boxTexts();
            form->close();
        }
    }
    // Looks up a menu action by its object name; a misspelt name gives null.
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }

    QTemporaryDir dir;
    SeamScope seams;
    QScopedValueRollback<QString> legName{LegName};
    QScopedValueRollback<QString> legType{LegType}, clrScheme{ClrScheme}, legRange{LegRange}, legTitle{LegTitle};
    QScopedValueRollback<QString> dataMin{LegDataMin}, dataMax{LegDataMax}, textFont{TextFont};
    QScopedValueRollback<qint16> categories{NrOfCategories}, textColor{TextColor};
    QStringList questions;
    QPointer<FormLegend> form;
};

TEST_F(LegendWindow, ShowsTheFileInItsBoxesAndTheThreeLists) {
    EXPECT_EQ(form->windowTitle(), "Legend File Editor - rain");
    EXPECT_EQ(form->LegendTypeCombo->currentText(), "5 Logarithmic");
    // Entry 5 sits at index 4 because the list counts from 0 while its texts are numbered from 1.
    EXPECT_EQ(form->LegendTypeCombo->currentIndex(), 4);
    EXPECT_EQ(form->NrOfCategoriesBox->text(), "12");
    EXPECT_EQ(form->Label1->text(), "[2 - 255]");
    EXPECT_EQ(form->ColorSchemeCombo->currentText(), "3 Red to Green");
    EXPECT_EQ(form->LegendRangeCombo->currentText(), "1 Full");  // as the reader's default writes it
    EXPECT_EQ(form->LegendTitleBox->text(), "Rain");
    EXPECT_EQ(form->LegendTypeCombo->count(), 5);
    EXPECT_EQ(form->LegendTypeCombo->itemText(1), "2 Unique Values");
    ASSERT_EQ(form->ColorSchemeCombo->count(), 8);
    EXPECT_EQ(form->ColorSchemeCombo->itemText(6), "7 Blue to Green to Red");
    EXPECT_EQ(form->ColorSchemeCombo->itemText(7), "8 Mixed Palette");
    EXPECT_EQ(form->LegendRangeCombo->itemText(1), "2 UPPER");
    QStringList menus;
    for (QAction *a : form->menuBar->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Help"}));
    // The command shows the same window again.
    OptionsEditLegendFile();
    EXPECT_EQ(FormLegend::instance(), form.data());
}

// The cases run in order and share one box, so a type that neither fills nor clears the box keeps
// the previous case's "4". Quartiles sets it, Equal Intervals and Percentiles keep it, and Unique
// Values empties and hides it.
TEST_F(LegendWindow, ChoosingATypeSetsTheCategoryBox) {
    struct Case {
        int index;
        const char *hint;
        bool shown;
        const char *box;
    } cases[] = {
        {3, "[4]", false, "4"},
        {0, "[2 - 255]", true, "4"},
        {2, "[2 - 100]", true, "4"},
        {1, "", false, ""},
    };
    for (const Case &c : cases) {
        form->LegendTypeCombo->setCurrentIndex(c.index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it to run the form's handler.
        emit form->LegendTypeCombo->activated(c.index);
        EXPECT_EQ(form->Label1->text(), c.hint) << c.index;
        EXPECT_EQ(form->NrOfCategoriesBox->isVisible(), c.shown) << c.index;
        EXPECT_EQ(form->NrOfCategoriesBox->text(), c.box) << c.index;
    }
    // Quartiles writes the category 4 that its hidden box holds.
    form->LegendTypeCombo->setCurrentIndex(3);
    emit form->LegendTypeCombo->activated(3);
    // File Save writes to LegName, the rain.leg this fixture created, so the file is read back
    // from there.
    action("mnuFileSave")->trigger();
    QFile file(LegName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Type=4 Quartiles\r\nNrOfCategories=4\r\n"));
}

TEST_F(LegendWindow, FileExitWithoutChangesClosesWithoutAsking) {
    // With the boxes as loaded, File Exit asks nothing. instance() is cleared at once, while the
    // object itself goes only when the deferred delete is processed.
    action("mnuFileExit")->trigger();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(FormLegend::instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(LegendWindow, TheCloseBoxAsksAboutAChangedBoxToo) {
    // Only the title box differs from the loaded file. The close box runs the same check as File
    // Exit, and the fixture's No leaves Rain in the file.
    form->LegendTitleBox->setText("Snow");
    form->close();  // No: closes without saving
    EXPECT_EQ(questions, QStringList{"Legend File Exit"});
    EXPECT_EQ(FormLegend::instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    QFile file(LegName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("LegTitle=Rain\r\n"));
}

TEST_F(LegendWindow, FileNewEmptiesTheBoxes) {
    // File New clears every box to the empty LegendFileValues and shows the category box although
    // no type is chosen.
    action("mnuFileNew")->trigger();
    EXPECT_EQ(form->windowTitle(), "Legend File Editor - [new]");
    EXPECT_EQ(form->boxTexts(), LegendFileValues{});
    EXPECT_TRUE(form->NrOfCategoriesBox->isVisible());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
