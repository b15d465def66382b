// The executor of a child window on its own: which commands it keeps in the
// list, what one run leaves behind, the replay and its stand-in seam.
#include "child_window_fixture.h"

#include "display/command_list.h"
#include "display/window_executor.h"
#include "pixel_colours.h"

#include <QCoreApplication>

namespace VELDRA_TEST_FILE {

namespace {

// What the stand-in saw of one command.
struct Seen {
    QString name;
    QString parameters;
    bool replaying = false;
};

}  // namespace

class Executor : public ChildWindow {
protected:
    // Runs the command through the executor itself, as the main window hands
    // it on: current, and as a call.
    static void execute(FormSub *form, const QString &name, const QString &parameters = QString()) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form->executor().LabelBox(CommandCallOf(name, parameters));
    }
    // Carries out every command in place of the table, noting what it saw.
    SeamGuard standIn(FormSub *form, std::function<bool(const CommandCall &)> known = {}) {
        return WindowExecutor::standIn.replace([this, form, known](FormSub &f, const CommandCall &call) {
            EXPECT_EQ(&f, form);
            seen_.append({call.name(), call.parameters, f.commandList().Replaying});
            return known ? known(call) : true;
        });
    }
    QList<Seen> seen_;
};

TEST_F(Executor, KeepsOnlyTheCommandsThatBuildTheContent) {
    const struct {
        const char *name;
        const char *parameters;
        bool kept;
    } cases[] = {
        {"Draw Line", "10,10,60,40", true},
        {"Draw Box", "5,5,50,50", true},
        {"View Zoom In", "", false},  // a tool: the drawing it leads to is kept
        {"Edit Copy", "", false},
        {"View Redraw", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FormSub *form = openImage();
        const QStringList before = form->commandList().ListFunctions;
        execute(form, QString::fromLatin1(c.name), QString::fromLatin1(c.parameters));
        QStringList expected = before;
        if (c.kept) expected.append(CommandListItem(QString::fromLatin1(c.name), QString::fromLatin1(c.parameters)));
        EXPECT_EQ(form->commandList().ListFunctions, expected);
        EXPECT_FALSE(form->executor().LastRunFailed());
        // The current command is cleared whether kept or not, and the main
        // toolbar follows the window's type.
        EXPECT_TRUE(CurrentFunction.isEmpty());
        EXPECT_TRUE(CurrentParameters.isEmpty());
        ASSERT_FALSE(host_.toolbar.isEmpty());
        EXPECT_EQ(host_.toolbar.last(), QStringLiteral("Image"));
        EXPECT_FALSE(form->executor().Running());
    }
}

TEST_F(Executor, ACallWithoutARecordIsReportedAndNotKept) {
    FormSub *form = newWindow();
    const QStringList before = form->commandList().ListFunctions;
    execute(form, QStringLiteral("Draw Nothing"), QStringLiteral("1,2"));
    EXPECT_TRUE(form->executor().LastRunFailed());
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_EQ(shown_.list.first().text, errorBox(GetText(8666), QStringLiteral("FormSub.RunFunction")));
    EXPECT_EQ(form->commandList().ListFunctions, before);
    // The end steps ran all the same: the current command is cleared and
    // nothing is left running.
    EXPECT_TRUE(CurrentFunction.isEmpty());
    EXPECT_FALSE(form->executor().Running());
    EXPECT_EQ(form->executor().RunningCall().record, nullptr);
}

TEST_F(Executor, AFailedRunIsReportedAndTheNextOneStartsClean) {
    FormSub *form = newWindow();
    // The stand-in knows every command with a record.
    const SeamGuard guard = standIn(form, [](const CommandCall &call) { return call.record != nullptr; });
    execute(form, QStringLiteral("Draw Nothing"));
    EXPECT_TRUE(form->executor().LastRunFailed());
    EXPECT_TRUE(form->LastRunFailed());
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_EQ(shown_.list.first().text, errorBox(GetText(8666), QStringLiteral("FormSub.RunFunction")));
    execute(form, QStringLiteral("Draw Line"), QStringLiteral("1,2,3,4"));
    EXPECT_FALSE(form->executor().LastRunFailed());
    EXPECT_EQ(shown_.list.size(), 1);
}

TEST_F(Executor, ReplayRunsTheListInOrderAndPutsTheCurrentCommandBack) {
    FormSub *form = newWindow();
    const QStringList list = {CommandListItem(QStringLiteral("Draw Line"), QStringLiteral("1,2,3,4")),
                              CommandListItem(QStringLiteral("Draw Text"), QStringLiteral("5,6")),
                              CommandListItem(QStringLiteral("Draw Box"), QString())};
    form->commandList().ListFunctions = list;
    const SeamGuard guard = standIn(form);
    CurrentFunction = QStringLiteral("Edit Copy");
    CurrentParameters = QStringLiteral("kept");
    form->executor().RedrawWindow();
    ASSERT_EQ(seen_.size(), 3);
    const char *names[] = {"Draw Line", "Draw Text", "Draw Box"};
    const char *parameters[] = {"1,2,3,4", "5,6", ""};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(seen_[k].name, QString::fromLatin1(names[k]));
        EXPECT_EQ(seen_[k].parameters, QString::fromLatin1(parameters[k]));
        EXPECT_TRUE(seen_[k].replaying);
    }
    // The list is what it was, the replay is over and the command that was
    // current before it is current again.
    EXPECT_EQ(form->commandList().ListFunctions, list);
    EXPECT_FALSE(form->commandList().Replaying);
    EXPECT_EQ(CurrentFunction, QStringLiteral("Edit Copy"));
    EXPECT_EQ(CurrentParameters, QStringLiteral("kept"));
}

TEST_F(Executor, ARedrawAskedDuringTheReplayFollowsOnce) {
    FormSub *form = newWindow();
    form->commandList().ListFunctions = {CommandListItem(QStringLiteral("Draw Line"), QStringLiteral("1,2,3,4"))};
    int asked = 0;
    const SeamGuard guard = WindowExecutor::standIn.replace([&](FormSub &f, const CommandCall &call) {
        seen_.append({call.name(), call.parameters, f.commandList().Replaying});
        // The first pass asks for another redraw (a resize in between).
        if (asked++ == 0) f.executor().RedrawWindow();
        return true;
    });
    form->executor().RedrawWindow();
    EXPECT_EQ(seen_.size(), 2);
    EXPECT_FALSE(form->commandList().Replaying);
}

TEST_F(Executor, AnEmptyListRedrawsAWhitePicture) {
    FormSub *form = openImage();
    form->commandList().ListFunctions.clear();
    form->executor().RedrawWindow();
    EXPECT_EQ(shownAt(form, 0.5, 0.5, scaleOf(form)), kWhite);
}

TEST_F(Executor, AReplayAndAZoomOfRealCommandsLeaveTheCurrentCommandAsItWas) {
    // The window routines run for every item of the list; none of them ends
    // the command that is current in the main window.
    FormSub *form = openImage();
    form->commandList().ListFunctions.append(CommandListItem(QStringLiteral("Draw Line"), QStringLiteral("1,1,20,20")));
    CurrentFunction = QStringLiteral("Edit Copy");
    CurrentParameters = QStringLiteral("kept");
    form->executor().RedrawWindow();
    EXPECT_FALSE(form->executor().LastRunFailed());
    EXPECT_EQ(CurrentFunction, QStringLiteral("Edit Copy"));
    EXPECT_EQ(CurrentParameters, QStringLiteral("kept"));
    form->zoom().ZoomRedraw(0, 0, 0, 0, false);
    EXPECT_EQ(CurrentFunction, QStringLiteral("Edit Copy"));
    EXPECT_EQ(CurrentParameters, QStringLiteral("kept"));
    EXPECT_TRUE(shown_.list.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
