// The project window through the main window's handlers: opening a project
// file lays out its grid and replays its items, the channel saves, offers,
// deletes, redraws and closes windows, "New" changes the grid, and closing
// asks to save a changed project.
#include "handler_bench.h"

#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "commands/project_state.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "named_command.h"
#include "projects/form_project.h"
#include "projects/project_panel.h"
#include "window_input.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <ostream>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

class ProjectWindow : public HandlerBench {
protected:
    void SetUp() override {
        HandlerBench::SetUp();
        savedPreferences = Preferences;
        savedDirectory = QDir::currentPath();
        Preferences.PrjWidth = 200;
        Preferences.PrjSettings = QStringLiteral("Y");
        form->resize(1100, 800);
        form->show();
        replaced.replace(projectQuestions,
                         ProjectQuestions{
                             [this](const QString &, const QString &) {
                                 ++descriptorQuestions;
                                 return descriptor;
                             },
                             [this](const QString &, const QString &) { return okDelete; },
                         });
        replaced.replace(veldra::commands::yesNoAsker, [this](const QString &text, const QString &) {
            yesNoQuestions.append(text);
            return answerYes;
        });
    }
    void TearDown() override {
        CloseProject();
        HandlerBench::TearDown();
        Preferences = savedPreferences;
        ProjectChanged = false;
        QDir::setCurrent(savedDirectory);
    }

    QString write(const QString &name, const QStringList &lines) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines) file.write(line.toUtf8() + "\r\n");
        return path;
    }
    QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    FormProject *open(const QString &path, const QString &across, const QString &down) {
        typed = {path, across, down};
        EXPECT_TRUE(dispatch(QStringLiteral("File Open Project")));
        return FormProject::Current();
    }
    // A new project of `count` windows in a row.
    FormProject *newProject(int count) {
        EXPECT_TRUE(dispatch(QStringLiteral("File New Project")));
        FormProject *project = FormProject::Current();
        if (project != nullptr && count > 1) {
            typed = {QString::number(count), QStringLiteral("1")};
            project->cmdAdd_Click(NamedCall(QStringLiteral("Window Add")));
        }
        handed.clear();
        return project;
    }
    QStringList lines(const char *text) { return QString::fromUtf8(text).split(u'\n'); }

    QTemporaryDir dir;
    PreferencesRecord savedPreferences;
    QString savedDirectory;
    QString descriptor;
    int descriptorQuestions = 0;
    bool okDelete = true;
    bool answerYes = false;
    QStringList yesNoQuestions;
};

const char *const kProject =
    "[Parameters]\n"
    "Image,File Open Image,\"%IMG%,0,0,0,0,grey.clr\"\n"
    "Roads,File Open Map,\"roads.bna,0,1\", Draw Text,\"10,20,Main road\"\n"
    "\n"
    "[Variables]\n"
    "[IMG]\n"
    "rain,rain2001.img\n"
    "snow,snow2001.img\n"
    "\n"
    "[Settings]\n"
    "[Window1]\n"
    "Image, Y, IMG=rain=rain2001.img\n"
    "Roads, N, \n"
    "[Window2]\n"
    "Image, N, \n"
    "Roads, Y, \n"
    "[Window3]\n"
    "Image, N, \n"
    "Roads, N, \n"
    "[Window4]\n"
    "Image, N, \n"
    "Roads, N, \n"
    "[Window5]\n"
    "Image, N, \n"
    "Roads, N, \n"
    "[Window6]\n"
    "Image, Y, IMG=snow=snow2001.img\n"
    "Roads, Y, ";

TEST_F(ProjectWindow, OpeningAProjectLaysOutItsGridAndReplaysItsItems) {
    const QString path = write(QStringLiteral("rain.prj"), lines(kProject));
    FormProject *project = open(path, QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(ProjectOpen);
    EXPECT_EQ(project->windowTitle(), QStringLiteral("rain"));
    EXPECT_EQ(project->x(), 0);
    EXPECT_EQ(project->y(), 0);
    EXPECT_EQ(project->width(), 200);
    EXPECT_EQ(project->height(), form->mdiArea()->viewport()->height());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(path).absolutePath());
    ASSERT_EQ(project->ProjectWindows().size(), 6);
    ASSERT_EQ(form->registry().SubWinCount, 6);
    // Numbered 1 to 6 left to right and top to bottom, right of the project.
    for (int k = 0; k < 6; ++k) {
        FormSub *sub = project->ProjectWindows()[k];
        EXPECT_EQ(sub->getWindowSubID(), k + 1);
        EXPECT_TRUE(sub->windowTitle().startsWith(QString::number(k + 1))) << sub->windowTitle().toStdString();
        EXPECT_GE(sub->x(), 200);
        if (k % 2 == 1) {
            EXPECT_GT(sub->x(), project->ProjectWindows()[k - 1]->x());
            EXPECT_EQ(sub->y(), project->ProjectWindows()[k - 1]->y());
        }
        if (k >= 2) {
            EXPECT_GT(sub->y(), project->ProjectWindows()[k - 2]->y());
        }
    }
    // Every window was initialised; its checked items replayed with their
    // placeholders filled.
    const std::vector<QString> expected = {
        "New:Project Init|",
        "New:File Open Image|rain2001.img,0,0,0,0,grey.clr",
        "New:Project Init|",
        "New:File Open Map|roads.bna,0,1",
        "New:Draw Text|10,20,Main road",
        "New:Project Init|",
        "New:Project Init|",
        "New:Project Init|",
        "New:Project Init|",
        "New:File Open Image|snow2001.img,0,0,0,0,grey.clr",
        "New:File Open Map|roads.bna,0,1",
        "New:Draw Text|10,20,Main road",
    };
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(project->SelectedNumber(), 1);
    EXPECT_EQ(project->Panel()->Checked(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.front().text.toStdString();

    // Saved through the menu, byte for byte.
    const QString saved = dir.filePath(QStringLiteral("saved.prj"));
    typed = {saved};
    ASSERT_TRUE(dispatch(QStringLiteral("File Save Project")));
    QByteArray expectedFile;
    for (const QString &line : lines(kProject)) expectedFile += line.toUtf8() + "\r\n";
    EXPECT_EQ(read(saved), expectedFile);
    EXPECT_EQ(PrjName, saved);
}

// Saved into another folder than the working one (here the folder of the
// project it was opened from), a project writes the relative file names of
// its items absolute against the working folder: reopened from its new
// folder, which then becomes the working one, it hands its windows the
// same files. Absolute names, names a placeholder fills, fields that name
// no file and commands no record knows stay as they are; saved into the
// working folder a project keeps its names (above, byte for byte).
TEST_F(ProjectWindow, SavedInAnotherFolderItsRelativeNamesAreWrittenAbsolute) {
    const QStringList project = {
        "[Parameters]",
        "Image,File Open Image,\"four.img, ,sub/two.clr\"",
        "Rain,File Open Image,\"%IMG%,,/tables/two.clr\"",
        "Roads,File Open Map,\"roads.bna,0,1\", Draw Text,\"10,20,Main road\"",
        "Other,Nothing Known,\"roads.bna\"",
        "",
        "[Variables]",
        "",
        "[Settings]",
        "[Window1]",
        "Image, Y, ",
        "Rain, N, ",
        "Roads, Y, ",
        "Other, N, ",
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    const QString path = write(QStringLiteral("a/rain.prj"), project);
    ASSERT_NE(open(path, QStringLiteral("1"), QStringLiteral("1")), nullptr);
    const QString working = QDir::currentPath();
    ASSERT_EQ(working, QFileInfo(path).absolutePath());

    const QString saved = dir.filePath(QStringLiteral("a/b/saved.prj"));
    typed = {saved};
    ASSERT_TRUE(dispatch(QStringLiteral("File Save Project")));
    const QStringList written = QString::fromUtf8(read(saved)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(written.mid(1, 4),
              QStringList({"Image,File Open Image,\"" + working + "/four.img, ," + working + "/sub/two.clr\"",
                           "Rain,File Open Image,\"%IMG%,,/tables/two.clr\"",
                           "Roads,File Open Map,\"" + working + "/roads.bna,0,1\", Draw Text,\"10,20,Main road\"",
                           "Other,Nothing Known,\"roads.bna\""}));

    CloseProject();
    handed.clear();
    ASSERT_NE(open(saved, QStringLiteral("1"), QStringLiteral("1")), nullptr);
    EXPECT_EQ(QDir::currentPath(), QFileInfo(saved).absolutePath());
    const std::vector<QString> expected = {
        "New:Project Init|",
        "New:File Open Image|" + working + "/four.img,," + working + "/sub/two.clr",
        "New:File Open Map|" + working + "/roads.bna,0,1",
        "New:Draw Text|10,20,Main road",
    };
    EXPECT_EQ(handed, expected);
}

// An item's fields reach its window without the blanks around them, as a
// request's do: a relative colour table written after a blank names the
// file beside the project, and so does a value a placeholder puts there.
TEST_F(ProjectWindow, AnItemsFieldsReachTheWindowWithoutTheirBlanks) {
    const QString path = write(QStringLiteral("blanks.prj"),
                               {"[Parameters]",
                                "Image,File Open Image,\"i1.img, , ramp.clr\"",
                                "Rain,File Open Image,\" %IMG% ,,%CLR% \"",
                                "[Variables]",
                                "[IMG]",
                                "rain, rain2001.img ",
                                "[CLR]",
                                "ramp, ramp.clr",
                                "[Settings]",
                                "[Window1]",
                                "Image, Y, ",
                                "Rain, Y, IMG=rain=rain2001.img,CLR=ramp= ramp.clr"});
    ASSERT_NE(open(path, QStringLiteral("1"), QStringLiteral("1")), nullptr);
    const std::vector<QString> expected = {
        "New:Project Init|",
        "New:File Open Image|i1.img,,ramp.clr",
        "New:File Open Image|rain2001.img,,ramp.clr",
    };
    EXPECT_EQ(handed, expected);
}

TEST_F(ProjectWindow, NewProjectWindowNewAndThirteenWindowsRefused) {
    FormProject *project = newProject(1);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->windowTitle(), QStringLiteral("[New]"));
    EXPECT_EQ(project->WindowCount, 1);
    // An offered command becomes an item with an "N" in every window.
    descriptor = QStringLiteral("Rain");
    CurrentFunction = QStringLiteral("Draw Text");
    project->LabelBox(NamedCall(QStringLiteral("Draw Text"), CommandCall{.parameters = QStringLiteral("1,2,Hi")}));
    ASSERT_EQ(project->Model().ItemCount(), 1);
    EXPECT_EQ(project->Model().Item(0).FunctionList, QStringLiteral("Draw Text,\"1,2,Hi\""));
    EXPECT_TRUE(ProjectChanged);

    typed = {QStringLiteral("3"), QStringLiteral("1")};
    project->cmdAdd_Click(NamedCall(QStringLiteral("Window Add")));
    EXPECT_EQ(project->WindowCount, 3);
    EXPECT_EQ(project->ProjectWindows().size(), 3);
    EXPECT_EQ(project->Model().LegendSettings, QStringList({"N", "N", "N"}));
    EXPECT_EQ(project->SelectedNumber(), 3);  // the last window is selected
    EXPECT_TRUE(ProjectReady);

    // 13 across is more than 12 windows: refused, the project keeps its grid.
    typed = {QStringLiteral("13"), QStringLiteral("1")};
    project->cmdAdd_Click(NamedCall(QStringLiteral("Window Add")));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("No more than 12 windows allowed"));
    EXPECT_EQ(project->WindowCount, 3);
    EXPECT_EQ(project->ProjectWindows().size(), 3);
    EXPECT_EQ(PrjWindowsAcross, 3);
    EXPECT_TRUE(ProjectReady);

    // The spinner stops at 1 and at the window count.
    project->vscrWindowNumber()->setValue(project->vscrWindowNumber()->maximum());
    EXPECT_EQ(project->SelectedNumber(), 1);
    project->vscrWindowNumber()->setValue(0);
    EXPECT_EQ(project->SelectedNumber(), 3);
}

TEST_F(ProjectWindow, NothingToRedrawAndNoOfferWhileNotReady) {
    FormProject *project = newProject(1);
    ASSERT_NE(project, nullptr);
    project->cmdDraw_Click();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Nothing to redraw"));
    ProjectReady = false;
    descriptor = QStringLiteral("Rain");
    CurrentFunction = QStringLiteral("Draw Text");
    project->LabelBox(NamedCall(QStringLiteral("Draw Text"), CommandCall{.parameters = QStringLiteral("1,2,Hi")}));
    EXPECT_EQ(descriptorQuestions, 0);
    ProjectReady = true;
    descriptor.clear();  // an empty answer declines
    project->LabelBox(NamedCall(QStringLiteral("Draw Text"), CommandCall{.parameters = QStringLiteral("1,2,Hi")}));
    EXPECT_EQ(descriptorQuestions, 1);
    EXPECT_EQ(project->Model().ItemCount(), 0);
}

TEST_F(ProjectWindow, ClosingWindowTwoOfThreeMovesWindowThreeDown) {
    const QString path = write(QStringLiteral("three.prj"),
                               {"[Parameters]",
                                "A,Draw Text,\"%V%\"",
                                "B,View Redraw,\"\"",
                                "[Variables]",
                                "[V]",
                                "one,1",
                                "three,3",
                                "[Settings]",
                                "[Window1]",
                                "A, Y, V=one=1",
                                "B, N, ",
                                "[Window2]",
                                "A, N, ",
                                "B, Y, ",
                                "[Window3]",
                                "A, Y, V=three=3",
                                "B, Y, "});
    FormProject *project = open(path, QStringLiteral("3"), QStringLiteral("1"));
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->WindowCount, 3);
    project->SetWindowNumber(2);
    ASSERT_EQ(form->mdiArea()->activeSubWindow(), project->ProjectWindows()[1].data());
    handed.clear();
    ASSERT_TRUE(dispatch(QStringLiteral("File Close")));
    ASSERT_EQ(project->WindowCount, 2);
    EXPECT_EQ(form->registry().SubWinCount, 2);
    EXPECT_EQ(project->Model().LegendSettings, QStringList({"Y,N", "Y,Y"}));
    EXPECT_EQ(project->Model().Choice(2, 0), QStringLiteral("V=three=3"));
    // Both remaining windows were replayed.
    const std::vector<QString> expected = {
        "New:Project Init|", "New:Draw Text|1", "New:Project Init|", "New:Draw Text|3", "New:View Redraw|"};
    EXPECT_EQ(handed, expected);
    EXPECT_TRUE(ProjectOpen);
}

// While a batch is recorded, File Close of a project's window is one line:
// the command records itself, and the window it closes adds no line of its
// own (the project clears the current command's name before it closes it).
TEST_F(ProjectWindow, FileCloseOfAProjectWindowIsRecordedOnce) {
    FormProject *project = newProject(2);
    ASSERT_NE(project, nullptr);
    form->mdiArea()->setActiveSubWindow(project->ProjectWindows()[1]);
    QStringList recorded;
    replaced.replace(
        veldra::commands::batchCommandRecorder,
        [&recorded](const QString &name, int, const veldra::commands::ParamSlots &) { recorded.append(name); });
    const QScopedValueRollback<qint16> recording(BatchMode, kBatchRecording);
    form->MenuAction(QStringLiteral("MenuFileClose"))->trigger();
    EXPECT_EQ(project->WindowCount, 1);
    EXPECT_EQ(recorded.count(QStringLiteral("File Close")), 1) << recorded.join(u',').toStdString();
}

TEST_F(ProjectWindow, TheLastWindowCannotBeClosed) {
    FormProject *project = newProject(1);
    ASSERT_NE(project, nullptr);
    form->mdiArea()->setActiveSubWindow(project->ProjectWindows()[0]);
    ASSERT_TRUE(dispatch(QStringLiteral("File Close")));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Cannot delete last project window")));
    EXPECT_EQ(project->WindowCount, 1);
    EXPECT_EQ(form->registry().SubWinCount, 1);
    // A display window refuses the user's own close while the project is open.
    messages.messages.clear();
    project->ProjectWindows()[0]->close();
    EXPECT_EQ(form->registry().SubWinCount, 1);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Please close project windows from File/Close in the menu"));
}

TEST_F(ProjectWindow, PlaceholderWithoutChoiceStopsTheReplay) {
    const QString path = write(
        QStringLiteral("v.prj"),
        {"[Parameters]", "A,Draw Text,\"%V%\"", "B,View Redraw,\"\"", "[Settings]", "[Window1]", "A, Y, ", "B, Y, "});
    FormProject *project = open(path, QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Variables not assigned!"));
    EXPECT_EQ(handed, std::vector<QString>{"New:Project Init|"});
}

// The variable chooser opens beside the item panel, level with its top,
// wherever it stood the last time.
TEST_F(ProjectWindow, TheVariableChooserOpensBesideTheItemPanel) {
    const QString path = write(QStringLiteral("c.prj"),
                               {"[Parameters]",
                                "A,Draw Text,\"%V%\"",
                                "",
                                "[Variables]",
                                "[V]",
                                "one,1",
                                "two,2",
                                "",
                                "[Settings]",
                                "[Window1]",
                                "A, N, "});
    FormProject *project = open(path, QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_NE(project, nullptr);
    ProjectPanel *panel = project->Panel();
    const QPoint beside = panel->mapToGlobal(QPoint(panel->width() + 2, 0));
    QList<QPoint> places;
    for (const QPoint moved : {QPoint(700, 500), QPoint(5, 5)}) {
        QTimer::singleShot(0, [&places, moved] {
            QWidget *chooser = QApplication::activeModalWidget();
            if (chooser == nullptr) return;
            places << chooser->pos();
            chooser->move(moved);  // kept as its place for the next time
            chooser->close();
        });
        panel->chkLegend(0)->click();
        panel->chkLegend(0)->setChecked(false);
    }
    EXPECT_EQ(places, QList<QPoint>({beside, beside}));
}

TEST_F(ProjectWindow, EditDeleteAndTheCloseQuestion) {
    const QString path =
        write(QStringLiteral("d.prj"),
              {"[Parameters]", "A,View Redraw,\"\"", "Junk,Heading,\"\"", "B,Draw Text,\"1\"", "C,Draw Text,\"2\""});
    FormProject *project = open(path, QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_NE(project, nullptr);
    ProjectPanel *panel = project->Panel();
    ASSERT_EQ(panel->Headings().size(), 1);
    form->mdiArea()->setActiveSubWindow(project);
    panel->chkLegend(1)->setFocus();
    ASSERT_TRUE(panel->chkLegend(1)->hasFocus());
    okDelete = false;  // Cancel keeps the item but marks the project changed
    ASSERT_TRUE(dispatch(QStringLiteral("Edit Delete")));
    EXPECT_EQ(project->Model().ItemCount(), 3);
    EXPECT_TRUE(ProjectChanged);
    okDelete = true;
    ASSERT_TRUE(dispatch(QStringLiteral("Edit Delete")));
    ASSERT_EQ(project->Model().ItemCount(), 2);
    // The captions below the heading move up past it.
    EXPECT_EQ(panel->chkLegend(1)->text(), QStringLiteral("C"));
    // Closing the changed project: No closes without saving.
    answerYes = false;
    const QByteArray before = read(path);
    ASSERT_TRUE(dispatch(QStringLiteral("File Close All")));
    ASSERT_EQ(yesNoQuestions.size(), 1);
    EXPECT_EQ(yesNoQuestions[0], QStringLiteral("Project has changed.\r\nSave changes?"));
    EXPECT_EQ(FormProject::Current(), nullptr);
    EXPECT_FALSE(ProjectOpen);
    EXPECT_EQ(form->registry().SubWinCount, 0);
    EXPECT_EQ(read(path), before);
}

// A command handed to the project window while it is the active child
// window is offered under its own name with its parameter text, whichever
// handler hands it on.
TEST_F(ProjectWindow, ACommandHandedToTheProjectWindowIsOfferedUnderItsName) {
    FormProject *project = newProject(1);
    ASSERT_NE(project, nullptr);
    form->mdiArea()->setActiveSubWindow(project);
    descriptor = QStringLiteral("Closer");
    ASSERT_TRUE(dispatch(QStringLiteral("View Zoom In")));
    ASSERT_EQ(project->Model().ItemCount(), 1);
    EXPECT_EQ(project->Model().Item(0).FunctionList, QStringLiteral("View Zoom In,\"\""));
    EXPECT_EQ(project->Model().Item(0).Descriptor, QStringLiteral("Closer"));
}

// "File Open Project" over a changed project saves the old one during the
// close and still opens the file and the grid it was asked for.
TEST_F(ProjectWindow, OpeningOverAChangedProjectKeepsTheRequest) {
    FormProject *first = newProject(1);
    ASSERT_NE(first, nullptr);
    descriptor = QStringLiteral("Rain");
    CurrentFunction = QStringLiteral("Draw Text");
    first->LabelBox(NamedCall(QStringLiteral("Draw Text"), CommandCall{.parameters = QStringLiteral("1,2,Hi")}));
    ASSERT_TRUE(ProjectChanged);
    const QString wanted = write(QStringLiteral("wanted.prj"), {"[Parameters]", "W,View Redraw,\"\""});
    const QString old = dir.filePath(QStringLiteral("old.prj"));
    answerYes = true;
    int dialog = 0;
    replaced.replace(veldra::commands::optionsDialogRunner, [&](veldra::commands::OptionsForm &options) {
        // First the open request, then the save of the old project.
        const QStringList answers = dialog++ == 0 ? QStringList{wanted, "2", "1"} : QStringList{old};
        for (int k = 0; k < answers.size(); ++k) options.rows[k].text = answers[k];
        return true;
    });
    ASSERT_TRUE(dispatch(QStringLiteral("File Open Project")));
    EXPECT_TRUE(read(old).contains("Rain,Draw Text,\"1,2,Hi\""));
    FormProject *second = FormProject::Current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->WindowCount, 2);
    ASSERT_EQ(second->Model().ItemCount(), 1);
    EXPECT_EQ(second->Model().Item(0).Descriptor, QStringLiteral("W"));
    EXPECT_EQ(PrjName, wanted);
}

TEST_F(ProjectWindow, OptionsProjectSetsTheWidth) {
    FormProject *project = newProject(2);
    ASSERT_NE(project, nullptr);
    typed = {QStringLiteral("300"), QStringLiteral("Y")};
    ASSERT_TRUE(dispatch(QStringLiteral("Options Project")));
    EXPECT_EQ(project->width(), 300);
    EXPECT_EQ(project->ProjectWindows()[0]->x(), 300);
}

}  // namespace

// How the project window's own close is asked.
enum class OwnClose {
    Button,         // its title bar's close button
    KeyAsShortcut,  // Ctrl+F4, where the desktop's keys make it the window menu's shortcut
    KeyAsKeyPress,  // Ctrl+F4, where no shortcut takes it (an X display without a desktop's keys)
};

struct OwnCloseCase {
    const char *name;
    OwnClose by;
    bool changed;
    veldra::commands::CloseAnswer answer;  // to the question a changed project asks
    bool closes;
};

void PrintTo(const OwnCloseCase &c, std::ostream *out) { *out << c.name; }

class ProjectWindowsOwnClose : public ProjectWindow, public ::testing::WithParamInterface<OwnCloseCase> {};

// The project window's own close, by its button or its key, closes the
// project with its display windows as File Close does: at once when it has
// not changed; a changed one asks first, and Escape keeps it open as it is.
TEST_P(ProjectWindowsOwnClose, ClosesTheProjectAsFileCloseDoes) {
    const OwnCloseCase &c = GetParam();
    const QPointer<FormProject> project(newProject(2));
    ASSERT_TRUE(project);
    form->mdiArea()->setActiveSubWindow(project);
    project->widget()->setFocus();
    QCoreApplication::processEvents();
    ProjectChanged = c.changed;
    QStringList asked;
    const SeamGuard answer = veldra::commands::closeAsker.replace([&](const QString &text, const QString &) {
        asked << text;
        return c.answer;
    });
    switch (c.by) {
        case OwnClose::Button: {
            // The pointer comes from elsewhere in the window (a second
            // click at one place soon after another would be a double
            // click).
            QWidget *label = project->findChild<QWidget *>(QStringLiteral("LabelSelect"));
            ASSERT_NE(label, nullptr);
            window_input::click(*label);
            window_input::click(*project, window_input::closeButtonOf(*project));
            break;
        }
        case OwnClose::KeyAsShortcut:
            window_input::key(*QApplication::focusWidget(), Qt::Key_F4, QString(), Qt::ControlModifier);
            break;
        case OwnClose::KeyAsKeyPress:
            // The window menu's shortcuts are the desktop's keys for its
            // items: on an X display without a desktop's keys its Close
            // has Ctrl+W alone.
            for (QAction *item : project->systemMenu()->actions())
                if (item->shortcuts().contains(QKeySequence(Qt::ControlModifier | Qt::Key_F4)))
                    item->setShortcuts(QKeySequence::keyBindings(QKeySequence::Close)
                                               .contains(QKeySequence(Qt::ControlModifier | Qt::Key_W))
                                           ? QList<QKeySequence>{QKeySequence(Qt::ControlModifier | Qt::Key_W)}
                                           : QList<QKeySequence>{});
            window_input::key(*QApplication::focusWidget(), Qt::Key_F4, QString(), Qt::ControlModifier);
            break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), c.changed ? 1 : 0);
    EXPECT_EQ(project.isNull(), c.closes);
    EXPECT_EQ(FormProject::Current() == nullptr, c.closes);
    EXPECT_EQ(ProjectOpen, !c.closes);
    // Its display windows go with it, or stay with it.
    EXPECT_EQ(form->registry().SubWinCount, c.closes ? 0 : 2);
    if (!c.closes) {
        EXPECT_TRUE(ProjectChanged);
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

using veldra::commands::CloseAnswer;

constexpr OwnCloseCase kOwnCloseCases[] = {
    {"ButtonUnchanged", OwnClose::Button, false, CloseAnswer::No, true},
    {"ButtonChangedNo", OwnClose::Button, true, CloseAnswer::No, true},
    {"ButtonChangedEscape", OwnClose::Button, true, CloseAnswer::StayOpen, false},
    {"ShortcutUnchanged", OwnClose::KeyAsShortcut, false, CloseAnswer::No, true},
    {"ShortcutChangedNo", OwnClose::KeyAsShortcut, true, CloseAnswer::No, true},
    {"KeyPressUnchanged", OwnClose::KeyAsKeyPress, false, CloseAnswer::No, true},
    {"KeyPressChangedNo", OwnClose::KeyAsKeyPress, true, CloseAnswer::No, true},
    {"KeyPressChangedEscape", OwnClose::KeyAsKeyPress, true, CloseAnswer::StayOpen, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, ProjectWindowsOwnClose, ::testing::ValuesIn(kOwnCloseCases),
                         [](const ::testing::TestParamInfo<OwnCloseCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace VELDRA_TEST_FILE
