// The variable chooser: its rows from the placeholders, presetting from a
// stored choice text, the choice text it hands back, deleting values, and
// the window's OK, Cancel and save question.
#include "projects/variable_chooser.h"
#include "projects/form_sel.h"

#include "commands/command_seams.h"
#include "message_recorder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// DeleteChosen and the window tests change ProjectVariables and ProjectChanged, so every test
// starts from the same two variables and an unchanged project, and TearDown clears both so no
// deletion reaches the next test.
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProjectChanged = false;
        // Each variable's Values and Substitutions line up index by index. YEAR's middle value
        // 2002 has an empty substitution, which the empty-substitution test relies on.
        ProjectVariables = {
            {QStringLiteral("YEAR"), {"2001", "2002", "2003"}, {"y2001", "", "y2003"}},
            {QStringLiteral("MONTH"), {"1", "2"}, {"01", "02"}},
        };
    }
    void TearDown() override {
        ProjectVariables.clear();
        ProjectChanged = false;
    }
    // Collects the row names in row order, so a comparison checks order as well as content.
    static QStringList names(const VariableChooser &chooser) {
        QStringList list;
        for (const ChooserRow &row : chooser.Rows()) list.append(row.name);
        return list;
    }
    static QStringList values(const ChooserRow &row) {
        QStringList list;
        for (const ChooserEntry &entry : row.entries) list.append(entry.value);
        return list;
    }
    MessageRecorder messages;
};

// YEAR appears twice but gives one row, and rows follow first appearance. OK stays off until every
// row has a choice, so choosing YEAR alone leaves it off.
TEST_F(ChooserTest, YearTwiceAndMonthOnceGiveTwoRowsAndOkReplacesBoth) {
    VariableChooser chooser(QStringLiteral("%YEAR%/r%YEAR%_%MONTH%.img,0"));
    EXPECT_EQ(names(chooser), QStringList({"YEAR", "MONTH"}));
    EXPECT_FALSE(chooser.OkEnabled());
    chooser.Choose(0, 0);
    EXPECT_FALSE(chooser.OkEnabled());
    chooser.Choose(1, 1);
    EXPECT_TRUE(chooser.OkEnabled());
    QString parameters = QStringLiteral("%YEAR%/r%YEAR%_%MONTH%.img,0");
    // ChoiceText returns one " NAME=value=substitution" piece per row, joined by ", ". It also
    // rewrites the parameters in place, so both %YEAR% become y2001 and %MONTH% becomes 02.
    EXPECT_EQ(chooser.ChoiceText(parameters), QStringLiteral(" YEAR=2001=y2001, MONTH=2=02"));
    EXPECT_EQ(parameters, QStringLiteral("y2001/ry2001_02.img,0"));
}

// The row keeps the name as written, but its values come from YEAR, so the variable lookup ignores
// case.
TEST_F(ChooserTest, LowerCaseNameTakesTheValuesOfItsVariable) {
    VariableChooser chooser(QStringLiteral("r%year%.img"));
    ASSERT_EQ(chooser.Rows().size(), 1);
    EXPECT_EQ(chooser.Rows()[0].name, QStringLiteral("year"));
    EXPECT_EQ(values(chooser.Rows()[0]), QStringList({"2001", "2002", "2003"}));
    chooser.Choose(0, 2);
    QString parameters = QStringLiteral("r%year%.img");
    EXPECT_EQ(chooser.ChoiceText(parameters), QStringLiteral(" year=2003=y2003"));
    EXPECT_EQ(parameters, QStringLiteral("ry2003.img"));
}

// In "%MONTH%,%OTHER%,50%" the last % has no partner, so there are only two rows. OTHER names no
// variable and gets no entries.
TEST_F(ChooserTest, RowsEndAtAnUnpairedPercentAndUnknownNamesHaveEmptyLists) {
    VariableChooser chooser(QStringLiteral("%MONTH%,%OTHER%,50%"));
    EXPECT_EQ(names(chooser), QStringList({"MONTH", "OTHER"}));
    EXPECT_TRUE(chooser.Rows()[1].entries.isEmpty());
    chooser.Choose(0, 0);
    EXPECT_FALSE(chooser.OkEnabled());  // OTHER can have no choice
    // A text with a single % gives no rows at all.
    EXPECT_TRUE(VariableChooser(QStringLiteral("no placeholder, 50%")).Rows().isEmpty());
}

// Index 1 is 2002, whose substitution is empty, so both the choice text and the parameters use the
// value itself.
TEST_F(ChooserTest, EmptySubstitutionPutsTheValueItselfInPlace) {
    VariableChooser chooser(QStringLiteral("%YEAR%"));
    chooser.Choose(0, 1);
    QString parameters = QStringLiteral("%YEAR%");
    EXPECT_EQ(chooser.ChoiceText(parameters), QStringLiteral(" YEAR=2002=2002"));
    EXPECT_EQ(parameters, QStringLiteral("2002"));
}

// Preset takes the stored pieces in order and looks up each value in the row at that position. The
// stored names A and B are ignored, so 2003 and 2 still match.
TEST_F(ChooserTest, PresetGoesByPositionNotByName) {
    VariableChooser chooser(QStringLiteral("%YEAR% %MONTH%"));
    chooser.Preset(QStringLiteral("A=2003=x, B=2=y"));
    EXPECT_EQ(chooser.ChosenValue(0), QStringLiteral("2003"));
    EXPECT_EQ(chooser.ChosenValue(1), QStringLiteral("2"));
    EXPECT_TRUE(chooser.OkEnabled());
    // A value that the list no longer holds leaves the row without a choice.
    VariableChooser stale(QStringLiteral("%YEAR%"));
    // 1999 is not in YEAR's list, so the row's chosen index stays -1.
    stale.Preset(QStringLiteral(" YEAR=1999=y1999"));
    EXPECT_EQ(stale.Rows()[0].chosen, -1);
}

// Deleting index 0 removes 2001 and its substitution together and clears the row's choice. It also
// sets ValuesChanged and ProjectChanged.
TEST_F(ChooserTest, DeletingTheChosenValueRemovesItFromItsVariable) {
    VariableChooser chooser(QStringLiteral("%YEAR%"));
    chooser.Choose(0, 0);
    ASSERT_TRUE(chooser.DeleteChosen(0));
    EXPECT_FALSE(chooser.OkEnabled());
    EXPECT_TRUE(chooser.ValuesChanged);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(ProjectVariables[0].Values, QStringList({"2002", "2003"}));
    EXPECT_EQ(ProjectVariables[0].Substitutions, QStringList({"", "y2003"}));
    // The later value keeps its own substitution after moving down.
    chooser.Choose(0, 1);
    QString parameters = QStringLiteral("%YEAR%");
    EXPECT_EQ(chooser.ChoiceText(parameters), QStringLiteral(" YEAR=2003=y2003"));
    // A row index below zero matches no row, so nothing is deleted and the call returns false.
    EXPECT_FALSE(chooser.DeleteChosen(-1));
}

// The window: the Delete key asks, OK after a deletion asks whether to save.
TEST_F(ChooserTest, WindowDeleteThenOkAsksToSaveAndCancelReturnsNothing) {
    QStringList questions;
    SeamScope seams;
    // The asker records every question and always answers Yes, so both the delete and the save
    // question go ahead.
    seams.replace(veldra::commands::yesNoAsker, [&](const QString &text, const QString &) {
        questions.append(text);
        return true;
    });
    int saves = 0;
    {
        FormSel form(
            QStringLiteral("Rain"), QStringLiteral("%YEAR%"), QStringLiteral(" YEAR=2001=y2001"), [&] { ++saves; });
        EXPECT_TRUE(form.cmdOK()->isEnabled());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // The Delete key on the combo asks with the value at the end of the question text, then
        // removes 2001, leaving two items and no choice.
        QCoreApplication::sendEvent(form.cboSelect(0), &press);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0], QStringLiteral("Delete item from list?'2001"));
        EXPECT_FALSE(form.cmdOK()->isEnabled());
        EXPECT_EQ(form.cboSelect(0)->count(), 2);
        form.cboSelect(0)->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the test emits it to act as the user's pick,
        // which is what enables OK again.
        emit form.cboSelect(0)->activated(0);
        ASSERT_TRUE(form.cmdOK()->isEnabled());
        form.cmdOK()->click();
        // OK after a deletion asks whether to save, and the Yes calls the save callback once. 2002
        // shows its value because its substitution is empty.
        EXPECT_EQ(form.lblVariables(), QStringLiteral(" YEAR=2002=2002"));
        ASSERT_EQ(questions.size(), 2);
        EXPECT_TRUE(questions[1].startsWith(QStringLiteral("Variable values have changed.")));
        EXPECT_EQ(saves, 1);
    }
    {
        FormSel form(
            QStringLiteral("Rain"), QStringLiteral("%YEAR%"), QStringLiteral(" YEAR=2002=2002"), [&] { ++saves; });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(form.cboSelect(0), &press);
        form.cmdCancel()->click();
        EXPECT_EQ(form.lblVariables(), QString());
        EXPECT_EQ(saves, 1);
    }
    // The deletions stay in the project's variables.
    EXPECT_EQ(ProjectVariables[0].Values, QStringList({"2003"}));
    EXPECT_TRUE(ProjectChanged);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
