// The question a window's close asks, in the program's own box: Yes and No
// as a yes/no box gives them, Escape and the box's own close button back
// out of the close. And the one rule for its answer: what each answer does
// with the window and its save, a save that fails by throwing among them,
// and the answer while a request is served.
#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"

#include "qt_print.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

using veldra::commands::CloseAnswer;

// What the person does at the box.
enum class Act { ClickYes, ClickNo, PressEnter, PressEscape, CloseTheBox };

struct AnswerCase {
    const char *name;
    Act act;
    CloseAnswer answer;
};

void PrintTo(const AnswerCase &c, std::ostream *out) { *out << c.name; }

// Runs `act` on the question box as soon as it shows.
void whenTheBoxShows(std::function<void(QMessageBox &)> act) {
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*box);
        }
    });
    timer->start();
}

// A button as the test names it: Yes and No by their role, any other by
// its text.
QString nameOf(const QMessageBox &box, QAbstractButton &button) {
    switch (box.standardButton(&button)) {
        case QMessageBox::Yes:
            return QStringLiteral("Yes");
        case QMessageBox::No:
            return QStringLiteral("No");
        default:
            return button.text();
    }
}

void press(QMessageBox &box, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&box, &down);
}

class CloseQuestion : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CloseQuestion, EscapeAndTheBoxsCloseBackOut) {
    QStringList buttons;
    QString shown;
    whenTheBoxShows([&](QMessageBox &box) {
        shown = box.text();
        for (QAbstractButton *button : box.buttons())
            if (button->isVisible()) buttons << nameOf(box, *button);
        switch (GetParam().act) {
            case Act::ClickYes:
                box.button(QMessageBox::Yes)->click();
                break;
            case Act::ClickNo:
                box.button(QMessageBox::No)->click();
                break;
            case Act::PressEnter:
                press(box, Qt::Key_Return);
                break;
            case Act::PressEscape:
                press(box, Qt::Key_Escape);
                break;
            case Act::CloseTheBox:
                box.close();
                break;
        }
    });
    EXPECT_EQ(veldra::commands::askBeforeClosing(QStringLiteral("Color table has changed. Do you wish to save?"),
                                                 QStringLiteral("Color Table Exit")),
              GetParam().answer);
    EXPECT_EQ(shown, QStringLiteral("Color table has changed. Do you wish to save?"));
    // The box offers Yes and No, nothing more.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
}

constexpr AnswerCase kAnswerCases[] = {
    {"Yes", Act::ClickYes, CloseAnswer::Yes},
    {"No", Act::ClickNo, CloseAnswer::No},
    {"Enter", Act::PressEnter, CloseAnswer::Yes},
    {"Escape", Act::PressEscape, CloseAnswer::StayOpen},
    {"TheBoxsOwnClose", Act::CloseTheBox, CloseAnswer::StayOpen},
};

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestion, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// The text window's question offers Cancel too: it keeps the window as
// Escape does; Yes and No answer as in every box.
TEST(CloseQuestionWithCancel, CancelStaysAndTheOthersAnswerAsEver) {
    const struct {
        QMessageBox::StandardButton button;
        CloseAnswer answer;
    } cases[] = {{QMessageBox::Cancel, CloseAnswer::StayOpen},
                 {QMessageBox::Yes, CloseAnswer::Yes},
                 {QMessageBox::No, CloseAnswer::No}};
    for (const auto &c : cases) {
        QStringList buttons;
        whenTheBoxShows([&](QMessageBox &box) {
            for (QAbstractButton *button : box.buttons())
                if (button->isVisible()) buttons << nameOf(box, *button);
            box.button(c.button)->click();
        });
        EXPECT_EQ(veldra::commands::askBeforeClosing(
                      QStringLiteral("Text has changed."), QStringLiteral("Save Text"), /*withCancel=*/true),
                  c.answer);
        EXPECT_EQ(buttons.size(), 3) << buttons.join(u',').toStdString();
    }
}

// While a request is served no one answers: No, without a box, and the
// question goes into the answer; a plain asker that a test binds answers
// Yes or No.
TEST(CloseQuestionWithoutABox, ARequestGetsNoAndAPlainAskerAnswers) {
    AnswerText.clear();
    {
        const RequestServingScope serving;
        EXPECT_EQ(veldra::commands::askBeforeClosing(QStringLiteral("Save changes?"), QStringLiteral("Header Exit")),
                  CloseAnswer::No);
    }
    EXPECT_TRUE(AnswerText.startsWith(QStringLiteral("Save changes?")));
    AnswerText.clear();
    for (const bool yes : {true, false}) {
        const SeamGuard asker =
            veldra::commands::yesNoAsker.replace([yes](const QString &, const QString &) { return yes; });
        EXPECT_EQ(veldra::commands::askBeforeClosing(QStringLiteral("Save changes?"), QStringLiteral("Header Exit")),
                  yes ? CloseAnswer::Yes : CloseAnswer::No);
    }
}

// How the save that a Yes runs ends.
enum class Save { Made, NotMade, Throws };

struct RuleCase {
    const char *name;
    CloseAnswer answer;
    Save save;
    bool closes;
    bool saved;     // the save ran
    bool reported;  // a save that threw was reported
};

void PrintTo(const RuleCase &c, std::ostream *out) { *out << c.name; }

class CloseRule : public ::testing::TestWithParam<RuleCase> {};

// Escape keeps the window, No closes it unsaved, Yes saves and closes once
// the save is made; a save not made, or one that throws (reported under the
// window's routine), keeps it open with its changes.
TEST_P(CloseRule, DecidesWhetherTheWindowCloses) {
    const RuleCase &c = GetParam();
    QStringList reports;
    const SeamGuard sink = messageSink.replace(
        {[&](const QString &title, const QString &text, MessageIcon) { reports << title + u'|' + text; }, [] {}});
    const SeamGuard asker =
        veldra::commands::closeAsker.replace([&c](const QString &, const QString &) { return c.answer; });
    bool saved = false;
    const bool closes =
        veldra::commands::CloseAfterQuestion({.text = QStringLiteral("Legend File has changed. Do you wish to save?"),
                                              .title = QStringLiteral("Legend Exit"),
                                              .routine = QStringLiteral("FormLegend.Form_QueryUnload")},
                                             [&] {
                                                 saved = true;
                                                 if (c.save == Save::Throws) throw std::runtime_error("Disk full");
                                                 return c.save == Save::Made;
                                             });
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(saved, c.saved);
    if (c.reported) {
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QStringLiteral("FormLegend.Form_QueryUnload")));
        EXPECT_TRUE(reports[0].contains(QStringLiteral("Disk full")));
    } else {
        EXPECT_TRUE(reports.isEmpty());
    }
}

constexpr RuleCase kRuleCases[] = {
    {"EscapeStays", CloseAnswer::StayOpen, Save::Made, false, false, false},
    {"NoCloses", CloseAnswer::No, Save::Made, true, false, false},
    {"YesSavedCloses", CloseAnswer::Yes, Save::Made, true, true, false},
    {"YesNotSavedStays", CloseAnswer::Yes, Save::NotMade, false, true, false},
    {"YesSaveThrowsStays", CloseAnswer::Yes, Save::Throws, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Answers, CloseRule, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// While a request is served no one answers, whatever asker is bound: the
// question goes into the answer, the window closes unsaved.
TEST(CloseRuleWhileServing, TheQuestionGoesIntoTheAnswerAndCountsAsNo) {
    AnswerText.clear();
    const SeamGuard asker =
        veldra::commands::closeAsker.replace([](const QString &, const QString &) { return CloseAnswer::Yes; });
    bool saved = false;
    bool closes = false;
    {
        const RequestServingScope serving;
        closes = veldra::commands::CloseAfterQuestion(
            {.text = QStringLiteral("List has changed."), .title = QStringLiteral("List"), .routine = QString()},
            [&] { return saved = true; });
    }
    EXPECT_TRUE(closes);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(AnswerText.startsWith(QStringLiteral("List has changed.")));
    AnswerText.clear();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
