// The question a window's close asks, in the program's own box: Yes and No
// as a yes/no box gives them, Escape and the box's own close button back
// out of the close.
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

}  // namespace

}  // namespace VELDRA_TEST_FILE
