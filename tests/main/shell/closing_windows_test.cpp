// Closing image windows through the main window's own handlers, with and
// without a maximised window, and closing or resizing a window while the
// display engine draws into it; then clicking into the windows that are
// left or new. The display engine must hold no picture of a window that
// went, and draw into no pixels that went.
// A window that a closing maximises or activates gets a replay due; the
// closing lets events run, and a replay in a window that had already given
// its engine window back gave it a new one on a picture about to be freed,
// which the next click in an empty window drew into. The engine lets events
// run while it draws, too: a window closed then was deleted under the
// drawing, and a resize then freed the pixels being drawn. Under the
// sanitizers each is a use after free; without them the test sees the
// engine window that no window holds.
// One command at a time: a command the user starts while another runs (New
// Project twice in one burst of keys, New Project or Close All while a
// played batch opens slow maps, a click on the colour-table editor's Color
// cell or on the project window's item box, a click on another window's
// title bar) is refused with a word on the status line, and the windows
// stay as the running command leaves them; the next played line acts on
// the window it would have acted on.
// Closing the main window by the window system ends the program with the
// editors open and with a box up, once that is answered.
#include "colour/colour_grid.h"
#include "colour/form_editor.h"
#include "colour/form_legend.h"
#include "colour/form_lut_editor.h"
#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/picker_choices.h"
#include "commands/project_state.h"
#include "commands/user_command.h"
#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/running_command.h"
#include "core/settings_store.h"
#include "core/status_panels.h"
#include "dialogs/dialog_seams.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "message_recorder.h"
#include "orb_image.h"
#include "panel_press.h"
#include "program_wiring.h"
#include "projects/form_project.h"
#include "projects/project_panel.h"
#include "qt_print.h"
#include "shell/form_about.h"
#include "shell/form_main.h"
#include "shell/main_close.h"
#include "shell/program_links.h"
#include "window_input.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace VELDRA_TEST_FILE {

namespace {

// How the windows go.
enum class Closing {
    NewProject,    // File New Project
    OpenProject,   // File Open Project
    FileClose,     // File Close, until no window is left
    CloseButton,   // each window's own close, as its title bar's button
    FileCloseAll,  // File Close All
    WindowDefine,  // Window Define: every window closes, two empty ones open
    FailedLoad,    // a third image that cannot be read opens and goes again
};

// Which of the two image windows is maximised.
enum class Maximised {
    None,
    ByHand,        // the active one, by the user
    ByPreference,  // both, by the preference "Maximise window"
};

struct ClosingCase {
    const char *name;
    Closing closing;
    Maximised maximised;
};

void PrintTo(const ClosingCase &c, std::ostream *out) { *out << c.name; }

// Engine window ids above this are not looked for: the engine gives the
// lowest free id, and these tests never hold more than a few windows.
constexpr qint16 kHighestProbedId = 32;

// What happens while the engine draws an image into a new window.
enum class WhileDrawing {
    CloseButton,     // the window's own close
    FileClose,       // File Close
    NewProject,      // File New Project
    Maximise,        // the window is maximised
    Cascade,         // Window > Cascade
    TileVertically,  // Window > Tile Vertically
    // File New Project as a step of the running command (as a played line
    // runs it): it runs, and the drawing's command, given before it, is not
    // offered to the new project. Its new window, made active while the
    // engine draws, waits for the drawing before it selects its engine
    // window, as a window the user makes active does: the status line says
    // so.
    NewProjectStep,
};

struct DrawingCase {
    const char *name;
    WhileDrawing action;
    // The user's command is refused: the drawn window stays.
    bool refused;
};

void PrintTo(const DrawingCase &c, std::ostream *out) { *out << c.name; }

// The main window with its handlers and the real libraries, a scripted
// parameter dialog and a colour table for the images the tests open.
class ClosingBench : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        BatchMode = kBatchIdle;
        InitPreferences(Preferences);
        SavePreferences();
        kept.replace(splashBox, [](FormMain &) {});
        form = std::make_unique<FormMain>(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                                          QStringLiteral(PROGRAM_DIRECTORY),
                                          QString());
        ConnectKeepingTestSinks(links, *form, kept);
        // What the status line's message is told, kept.
        const StatusPanels panels = *statusPanels;
        kept.replace(statusPanels,
                     StatusPanels{[this, panels](const QString &key, const QString &text) {
                                      if (key == kPanelMessage && !text.isEmpty()) notices.push_back(text);
                                      if (panels.setText) panels.setText(key, text);
                                  },
                                  panels.setVisible});
        kept.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
            for (std::size_t k = 0; k < typed.size(); ++k) dialog.rows[k].text = typed[k];
            return !optionsCancelled;
        });
        // An offered project item is declined (and counted).
        kept.replace(projectQuestions,
                     ProjectQuestions{[this](const QString &, const QString &) {
                                          ++offers;
                                          return QString();
                                      },
                                      [](const QString &, const QString &) { return false; }});
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        form->resize(1000, 800);
        form->show();
        savedMapName = MapName;
        write(QStringLiteral("a.clr"), "Colours\r\n0 0 255 0 0 red\r\n1 1 0 255 0 green\r\n2 3 0 0 255 blue\r\n");
    }
    void TearDown() override {
        CloseProject();
        form.reset();
        settle();
        MapName = savedMapName;
        InitPreferences(Preferences);
        SavePreferences();
        BatchMode = kBatchIdle;
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // An 8-bit geographic image of classes 0 to 3 in stripes, `width` by
    // `height` pixels of a tenth of a degree.
    QString writeImage(const QString &name, int width, int height) const {
        QByteArray pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) pixels += char(column % 4);
        return write(name, orbImageBytes(geographicImageHeader(width, height, 0.1), pixels));
    }
    bool play(const QString &name, const QByteArray &lines) { return form->BatchRun(write(name, lines)); }
    // A map of `count` ellipses of `points` points each: slow to draw (a
    // few hundred of a few thousand take about a second), so that the user
    // acts while it draws.
    QString writeSlowMap(const QString &name, int count, int points) const {
        QByteArray bna;
        for (int k = 0; k < count; ++k) {
            const double x = -3.3 + (k % 20) * 0.22;
            const double y = 4.8 + (k / 20) * 0.33;
            bna += "\"p" + QByteArray::number(k) + "\",\"" + QByteArray::number(k) + "\"," +
                   QByteArray::number(points + 1) + "\r\n";
            for (int i = 0; i <= points; ++i) {
                const double angle = 2 * std::numbers::pi * (i % points) / points;
                bna += QByteArray::number(x + 0.1 * std::cos(angle), 'f', 5) + ',' +
                       QByteArray::number(y + 0.15 * std::sin(angle), 'f', 5) + "\r\n";
            }
        }
        return write(name, bna);
    }
    // A batch line that opens the map `name` in a new window.
    QByteArray openMapLine(const QString &name) const {
        return "File Open Map, \"" + path(name).toUtf8() + ", 0, 0, 0, 0, , , \"\r\n";
    }
    // The status line said that `running` runs, refusing a command.
    bool refusedWhile(const QString &running) const { return std::ranges::count(notices, BusyText(running)) > 0; }
    // A batch line that opens the image `name` with the colour table a.clr.
    QByteArray openImageLine(const QString &name) const {
        return "File Open Image, \"" + path(name).toUtf8() + ", , " + path(QStringLiteral("a.clr")).toUtf8() + "\"\r\n";
    }

    // Lets the queued work run: replays due, windows deleted.
    static void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    std::vector<FormSub *> windows() const {
        std::vector<FormSub *> list;
        for (qint16 n = 1; n <= form->registry().SubWinCount; ++n)
            if (FormSub *sub = form->registry().SubWinList(n)) list.push_back(sub);
        return list;
    }
    // The engine windows that the registered windows hold.
    std::vector<qint16> heldEngineWindows() const {
        std::vector<qint16> ids;
        for (FormSub *sub : windows())
            if (sub->DisplayId() > 0) ids.push_back(sub->DisplayId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The engine windows that exist, asked of the engine; the current
    // window's is selected again afterwards.
    static std::vector<qint16> engineWindows() {
        std::vector<qint16> ids;
        for (qint16 id = 1; id <= kHighestProbedId; ++id)
            if (MVD5(DisplayWindowSelect)(id) == id) ids.push_back(id);
        std::array<char, MVD5_TEXT_SIZE> message{};
        std::array<char, MVD5_TEXT_SIZE> routine{};
        MVD5(mvdGetError)(message.data(), message.size(), routine.data(), routine.size());
        if (WindowCurrent > 0) MVD5(DisplayWindowSelect)(WindowCurrent);
        return ids;
    }

    // A click without a tool in the middle of the window's picture, the
    // window made active first as a click on it makes it.
    void clickInto(FormSub &sub) {
        form->mdiArea()->setActiveSubWindow(&sub);
        settle();
        QWidget *picture = sub.MapBox();
        const QPointF at(picture->width() / 2, picture->height() / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type,
                              at,
                              picture->mapToGlobal(at),
                              Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &event);
        }
        settle();
    }

    // Every window clicked into, a new project's empty one when none is
    // left; the engine windows are then still those the windows hold, and
    // nothing was reported.
    void clickIntoEveryWindow() {
        if (windows().empty()) {
            typed.clear();
            form->RunMenuCommand(DispatchedCall(QStringLiteral("File New Project")));
            settle();
        }
        ASSERT_FALSE(windows().empty());
        // A map name kept from earlier work: a click then asks the engine
        // for the features under the pointer.
        MapName = path("roads.bna");
        for (FormSub *sub : windows()) clickInto(*sub);
        EXPECT_EQ(engineWindows(), heldEngineWindows());
        EXPECT_TRUE(WindowCurrent <= 0 || std::ranges::count(heldEngineWindows(), WindowCurrent) == 1);
        for (const RecordedMessage &message : messages.messages) ADD_FAILURE() << message.text.toStdString();
    }

    QTemporaryDir dir;
    MessageRecorder messages;
    ProgramLinks links;
    std::unique_ptr<FormMain> form;
    std::vector<QString> typed;
    bool optionsCancelled = false;  // the options dialog's Cancel
    std::vector<QString> notices;
    int offers = 0;
    QString savedMapName;
    // The seams replaced here, put back when the test ends.
    SeamScope kept;
};

class ClosingWindows : public ClosingBench, public ::testing::WithParamInterface<ClosingCase> {
protected:
    void close(Closing closing) {
        switch (closing) {
            case Closing::NewProject:
                typed.clear();
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File New Project")));
                break;
            case Closing::OpenProject:
                typed = {write(QStringLiteral("empty.prj"), "[Parameters]\r\n\r\n"),
                         QStringLiteral("1"),
                         QStringLiteral("1")};
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File Open Project")));
                break;
            case Closing::FileClose:
                for (qint16 left = form->registry().SubWinCount; left > 0; --left)
                    form->RunMenuCommand(DispatchedCall(QStringLiteral("File Close")));
                break;
            case Closing::CloseButton:
                for (qint16 left = form->registry().SubWinCount; left > 0; --left)
                    if (QMdiSubWindow *active = form->mdiArea()->activeSubWindow()) active->close();
                break;
            case Closing::FileCloseAll:
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File Close All")));
                break;
            case Closing::WindowDefine:
                typed = {QStringLiteral("2"), QStringLiteral("1")};
                form->RunMenuCommand(DispatchedCall(QStringLiteral("Window Define")));
                break;
            case Closing::FailedLoad:
                play(QStringLiteral("failed.cmd"), openImageLine(QStringLiteral("missing.orb")));
                break;
        }
    }
};

TEST_P(ClosingWindows, NoEngineWindowOutlivesItsWindowAndClicksAfterwardsAreSafe) {
    const ClosingCase &c = GetParam();
    Preferences.SubWinMaximize = c.maximised == Maximised::ByPreference ? "Y" : "N";
    writeImage(QStringLiteral("geo.orb"), 50, 40);
    writeImage(QStringLiteral("geo2.orb"), 40, 50);
    ASSERT_TRUE(play(QStringLiteral("two_windows.cmd"),
                     openImageLine(QStringLiteral("geo.orb")) + openImageLine(QStringLiteral("geo2.orb"))));
    ASSERT_EQ(windows().size(), 2u);
    if (c.maximised == Maximised::ByHand) windows().back()->showMaximized();
    settle();
    ASSERT_EQ(engineWindows(), heldEngineWindows());
    messages.messages.clear();

    close(c.closing);
    settle();
    if (c.closing == Closing::FailedLoad) {
        // The failure is reported (and halts the batch); nothing else.
        ASSERT_FALSE(messages.messages.isEmpty());
        EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("missing.orb")));
        messages.messages.clear();
    }
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

constexpr ClosingCase kCases[] = {
    {"NewProject", Closing::NewProject, Maximised::None},
    {"NewProjectOverAWindowMaximisedByHand", Closing::NewProject, Maximised::ByHand},
    {"NewProjectWithMaximisedWindows", Closing::NewProject, Maximised::ByPreference},
    {"OpenProject", Closing::OpenProject, Maximised::None},
    {"OpenProjectOverAWindowMaximisedByHand", Closing::OpenProject, Maximised::ByHand},
    {"OpenProjectWithMaximisedWindows", Closing::OpenProject, Maximised::ByPreference},
    {"FileClose", Closing::FileClose, Maximised::None},
    {"FileCloseOfAWindowMaximisedByHand", Closing::FileClose, Maximised::ByHand},
    {"FileCloseWithMaximisedWindows", Closing::FileClose, Maximised::ByPreference},
    {"CloseButton", Closing::CloseButton, Maximised::None},
    {"CloseButtonOfAWindowMaximisedByHand", Closing::CloseButton, Maximised::ByHand},
    {"CloseButtonWithMaximisedWindows", Closing::CloseButton, Maximised::ByPreference},
    {"FileCloseAll", Closing::FileCloseAll, Maximised::None},
    {"FileCloseAllOverAWindowMaximisedByHand", Closing::FileCloseAll, Maximised::ByHand},
    {"FileCloseAllWithMaximisedWindows", Closing::FileCloseAll, Maximised::ByPreference},
    {"WindowDefine", Closing::WindowDefine, Maximised::None},
    {"WindowDefineOverAWindowMaximisedByHand", Closing::WindowDefine, Maximised::ByHand},
    {"WindowDefineWithMaximisedWindows", Closing::WindowDefine, Maximised::ByPreference},
    {"FailedLoad", Closing::FailedLoad, Maximised::None},
    {"FailedLoadOverAWindowMaximisedByHand", Closing::FailedLoad, Maximised::ByHand},
    {"FailedLoadWithMaximisedWindows", Closing::FailedLoad, Maximised::ByPreference},
};

INSTANTIATE_TEST_SUITE_P(Closings, ClosingWindows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClosingCase> &info) {
                             return std::string(info.param.name);
                         });

class ClosingWhileDrawing : public ClosingBench, public ::testing::WithParamInterface<DrawingCase> {};

TEST_P(ClosingWhileDrawing, TheDrawingEndsIntoPixelsThatAreStillThere) {
    writeImage(QStringLiteral("big.orb"), 250, 250);
    // Acts once, from inside the engine's drawing: the picture is disabled
    // while the engine draws into it, and the engine lets events run.
    int acted = 0;
    QTimer inside;
    inside.setInterval(0);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        auto *drawn = qobject_cast<FormSub *>(form->mdiArea()->activeSubWindow());
        if (acted > 0 || drawn == nullptr || drawn->MapBox()->isEnabled()) return;
        ++acted;
        switch (GetParam().action) {
            case WhileDrawing::CloseButton:
                drawn->close();
                break;
            case WhileDrawing::FileClose:
                form->MenuAction(QStringLiteral("MenuFileClose"))->trigger();
                break;
            case WhileDrawing::NewProject:
                typed.clear();
                form->MenuAction(QStringLiteral("MenuFileNewProject"))->trigger();
                break;
            case WhileDrawing::Maximise:
                drawn->showMaximized();
                break;
            case WhileDrawing::Cascade:
                form->MenuAction(QStringLiteral("MenuWindowCascade"))->trigger();
                break;
            case WhileDrawing::TileVertically:
                form->MenuAction(QStringLiteral("MenuWindowTileVertically"))->trigger();
                break;
            case WhileDrawing::NewProjectStep:
                typed.clear();
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File New Project")));
                break;
        }
    });
    inside.start();
    play(QStringLiteral("big.cmd"), openImageLine(QStringLiteral("big.orb")));
    inside.stop();
    settle();
    EXPECT_EQ(acted, 1);
    // A menu command is refused while the play runs; closing the window
    // (not a command), maximising it and arranging the windows are not.
    EXPECT_EQ(refusedWhile(QStringLiteral("Batch Play")), GetParam().refused);
    EXPECT_EQ(windows().size(), GetParam().action == WhileDrawing::CloseButton ? 0u : 1u);
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

constexpr DrawingCase kDrawingCases[] = {
    {"CloseButton", WhileDrawing::CloseButton, false},
    {"FileClose", WhileDrawing::FileClose, true},
    {"NewProject", WhileDrawing::NewProject, true},
    {"Maximise", WhileDrawing::Maximise, false},
    {"Cascade", WhileDrawing::Cascade, false},
    {"TileVertically", WhileDrawing::TileVertically, false},
    {"NewProjectStep", WhileDrawing::NewProjectStep, true},
};

INSTANTIATE_TEST_SUITE_P(WhileDrawing, ClosingWhileDrawing, ::testing::ValuesIn(kDrawingCases),
                         [](const ::testing::TestParamInfo<DrawingCase> &info) {
                             return std::string(info.param.name);
                         });

// A window made active while the engine draws into another (a click on it,
// the project window's number): its engine window is not selected under the
// drawing, which would go on into it; the activation waits, the status line
// says so, and it is carried out once the drawing's command has ended.
TEST_F(ClosingBench, AWindowMadeActiveWhileAnotherDrawsIsSelectedOnceTheDrawingEnds) {
    writeImage(QStringLiteral("small.orb"), 20, 20);
    writeImage(QStringLiteral("big.orb"), 250, 250);
    int acted = 0;
    QPointer<FormSub> first;
    qint16 drawnId = 0;
    qint16 selectedMeanwhile = 0;
    QTimer inside;
    inside.setInterval(0);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        auto *drawn = qobject_cast<FormSub *>(form->mdiArea()->activeSubWindow());
        if (acted > 0 || windows().size() < 2 || drawn == nullptr || drawn->MapBox()->isEnabled()) return;
        ++acted;
        first = windows().front();
        drawnId = drawn->DisplayId();
        form->mdiArea()->setActiveSubWindow(first);
        selectedMeanwhile = WindowCurrent;
    });
    inside.start();
    ASSERT_TRUE(play(QStringLiteral("two.cmd"),
                     openImageLine(QStringLiteral("small.orb")) + openImageLine(QStringLiteral("big.orb"))));
    inside.stop();
    settle();
    ASSERT_EQ(acted, 1);
    ASSERT_TRUE(first);
    EXPECT_GT(drawnId, 0);
    EXPECT_EQ(selectedMeanwhile, drawnId);
    EXPECT_TRUE(refusedWhile(QStringLiteral("Batch Play")));
    EXPECT_EQ(form->mdiArea()->activeSubWindow(), first.data());
    EXPECT_EQ(WindowCurrent, first->DisplayId());
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

// The user's keys, delivered as the window system delivers them: queued,
// and taken when the program next lets events through (while it draws, as
// a played line opens its window).
class OneCommandAtATime : public ClosingBench {
protected:
    void SetUp() override {
        ClosingBench::SetUp();
        // Keys go to the active window, as on a desktop.
        form->activateWindow();
        for (int pass = 0; pass < 20 && QApplication::activeWindow() != form.get(); ++pass) settle();
        ASSERT_EQ(QApplication::activeWindow(), form.get());
    }
    void TearDown() override {
        if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
        ClosingBench::TearDown();
    }
    void queueKey(int key, Qt::KeyboardModifiers modifiers, const QString &text = QString()) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                form->windowHandle(), type, key, modifiers, text);
    }
    // The project windows there are (a closed one is gone once events ran).
    qsizetype projectWindows() const {
        qsizetype count = 0;
        for (QMdiSubWindow *child : form->mdiArea()->subWindowList())
            if (qobject_cast<FormProject *>(child) != nullptr) ++count;
        return count;
    }
};

// Ctrl+N twice in one burst: the second comes while the first New Project
// lets events run as it builds its window, and is refused. One project with
// its one window is open.
TEST_F(OneCommandAtATime, NewProjectTwiceInOneBurstOpensOneProject) {
    queueKey(Qt::Key_N, Qt::ControlModifier);
    queueKey(Qt::Key_N, Qt::ControlModifier);
    settle();
    ASSERT_NE(FormProject::Current(), nullptr);
    EXPECT_EQ(projectWindows(), 1);
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_TRUE(refusedWhile(QStringLiteral("File New Project")));
    EXPECT_FALSE(CommandRunning());
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

// What the user does while a played batch opens slow maps and an image.
enum class UserCommand {
    NewProject,  // Ctrl+N
    CloseAll,    // File > Close All from the keyboard: Alt+F, then A
};

struct PlayCase {
    const char *name;
    UserCommand command;
};

void PrintTo(const PlayCase &c, std::ostream *out) { *out << c.name; }

class UserCommandWhilePlaying : public OneCommandAtATime, public ::testing::WithParamInterface<PlayCase> {};

// The user's command comes again and again while the play runs, as the
// maps draw and as each line opens its window: each is refused, the play
// opens every window of its lines, and nothing runs inside it.
TEST_P(UserCommandWhilePlaying, IsRefusedAndThePlayOpensEveryWindow) {
    writeSlowMap(QStringLiteral("slow.bna"), 250, 3000);
    writeImage(QStringLiteral("geo.orb"), 50, 40);
    int sent = 0;
    QTimer user;
    user.setInterval(100);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!CommandRunning()) return;
        ++sent;
        if (GetParam().command == UserCommand::NewProject)
            queueKey(Qt::Key_N, Qt::ControlModifier);
        else if (QApplication::activePopupWidget() == nullptr)
            queueKey(Qt::Key_F, Qt::AltModifier);
        else
            queueKey(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    });
    user.start();
    const bool played = play(QStringLiteral("slow.cmd"),
                             openMapLine(QStringLiteral("slow.bna")) + openImageLine(QStringLiteral("geo.orb")) +
                                 openMapLine(QStringLiteral("slow.bna")));
    user.stop();
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    settle();
    EXPECT_TRUE(played);
    EXPECT_GE(sent, 2);
    EXPECT_TRUE(refusedWhile(QStringLiteral("Batch Play")));
    EXPECT_EQ(projectWindows(), 0);
    EXPECT_EQ(windows().size(), 3u);
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

// How the user stops what runs: the Stop that the busy text names (the
// Batch menu's, the toolbar's) or a click on the status line.
enum class StopBy { StatusLine, BatchMenu, Toolbar };

struct StopCase {
    const char *name;
    StopBy by;
    bool played;  // the map is a played line's, not opened by the user
};

void PrintTo(const StopCase &c, std::ostream *out) { *out << c.name; }

class StopWhileAMapLoads : public ClosingBench, public ::testing::WithParamInterface<StopCase> {
protected:
    void stop(StopBy by) {
        switch (by) {
            case StopBy::StatusLine: {
                QLabel *panel = form->StatusPanel(QStringLiteral("geo"));
                PressOn(panel);
                break;
            }
            case StopBy::BatchMenu: {
                // The menu opens first: it offers Stop while a command runs.
                emit form->MenuAction(QStringLiteral("MenuBatch"))->menu()->aboutToShow();
                QAction *item = form->MenuAction(QStringLiteral("MenuBatchClose"));
                EXPECT_TRUE(item->isEnabled());
                item->trigger();
                break;
            }
            case StopBy::Toolbar:
                form->ToolButtonAction(QStringLiteral("BatchStop"))->trigger();
                break;
        }
    }
};

// The Stop that the busy text names ends a map's read and drawing at once,
// as a click on the status line does, whether the user opened the map (File
// > Open > Map) or a play did; a play halts there, its later lines unrun.
// Nothing else is reported, and no stop is left for the next command.
TEST_P(StopWhileAMapLoads, EndsTheMapAtOnce) {
    const StopCase &c = GetParam();
    const QString map = writeSlowMap(QStringLiteral("slow.bna"), 250, 400);
    writeImage(QStringLiteral("geo.orb"), 50, 40);
    bool stopped = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (stopped || !CommandRunning() || windows().empty()) return;
        // The picture is disabled while its map loads.
        if (windows().back()->MapBox()->isEnabled()) return;
        stopped = true;
        stop(c.by);
    });
    user.start();
    bool played = true;
    if (c.played) {
        played = play(QStringLiteral("two.cmd"),
                      openMapLine(QStringLiteral("slow.bna")) + openImageLine(QStringLiteral("geo.orb")));
    } else {
        const QString zero = QStringLiteral("0");
        typed = {map, zero, zero, zero, zero, QString(), QString(), QString()};
        form->MenuAction(QStringLiteral("MenuFileOpenMap"))->trigger();
    }
    user.stop();
    ASSERT_TRUE(stopped) << "no look at the events while the map loaded";
    // The map's last feature was neither drawn nor kept.
    qint16 x = 0, y = 0;
    EXPECT_EQ(MVD5(GetFileFeatureCenter)("", "p249", &x, &y), 0);
    EXPECT_EQ(MVD5(DisplayRunAwayCalled)(), 0);
    EXPECT_EQ(windows().size(), 1u);
    if (c.played) {
        EXPECT_FALSE(played);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Batch file execution halted")));
    } else {
        for (const RecordedMessage &message : messages.messages) ADD_FAILURE() << message.text.toStdString();
    }
    EXPECT_EQ(BatchMode, kBatchIdle);
    messages.messages.clear();
    settle();
}

constexpr StopCase kStopCases[] = {
    {"UsersMapStatusLine", StopBy::StatusLine, false},
    {"UsersMapBatchMenu", StopBy::BatchMenu, false},
    {"UsersMapToolbar", StopBy::Toolbar, false},
    {"PlayedMapStatusLine", StopBy::StatusLine, true},
    {"PlayedMapBatchMenu", StopBy::BatchMenu, true},
    {"PlayedMapToolbar", StopBy::Toolbar, true},
};

INSTANTIATE_TEST_SUITE_P(Stop, StopWhileAMapLoads, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

constexpr PlayCase kPlayCases[] = {
    {"NewProject", UserCommand::NewProject},
    {"CloseAll", UserCommand::CloseAll},
};

INSTANTIATE_TEST_SUITE_P(WhilePlaying, UserCommandWhilePlaying, ::testing::ValuesIn(kPlayCases),
                         [](const ::testing::TestParamInfo<PlayCase> &info) { return std::string(info.param.name); });

// The windows that show, the main window's among them.
int shownWindows() {
    int shown = 0;
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible()) ++shown;
    return shown;
}

// The main window's close, queued as the window system queues it.
void closeAsTheWindowSystemDoes(FormMain &form) {
    window_input::close<QWindowSystemInterface::AsynchronousDelivery>(form);
}

// Which editors show beside the main window when it is closed, and what
// their closing asks.
struct EditorsCase {
    const char *name;
    bool colourTable;
    bool legend;
    bool changedTable;  // the colour table was changed: closing asks to save it
    bool newTable;      // a table of a name that is no file yet: saving it asks its name
    bool saveIt;        // the answer
    bool ends;          // the program ends
};

void PrintTo(const EditorsCase &c, std::ostream *out) { *out << c.name; }

class ClosingWithEditors : public ClosingBench, public ::testing::WithParamInterface<EditorsCase> {
protected:
    void TearDown() override {
        // An editor left by a failure goes without asking.
        if (colour::FormEditor *editor = colour::FormEditor::instance()) {
            editor->editor.changed = false;
            editor->close();
        }
        if (colour::FormLegend *legend = colour::FormLegend::instance()) legend->close();
        ClrName = savedClrName;
        ClosingBench::TearDown();
    }
    QString savedClrName = ClrName;
};

// Closing the main window closes the colour-table and legend editors with
// it, each asking what its own close asks (whether to save a changed
// table), and the program ends: no window is left. An editor that stays
// (the name of its new table not given) keeps the program and its main
// window, until a later close.
TEST_P(ClosingWithEditors, TheProgramEndsOrKeepsItsMainWindow) {
    const EditorsCase &c = GetParam();
    ClrName = path(c.newTable ? QStringLiteral("new.clr") : QStringLiteral("a.clr"));
    const QByteArray before = QFile::exists(ClrName) ? [] {
        QFile file(ClrName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }() : QByteArray();
    QStringList asked;
    bool answer = c.saveIt;
    kept.replace(veldra::commands::yesNoAsker, [&](const QString &text, const QString &) {
        asked << text;
        return answer;
    });
    int namesAsked = 0;
    kept.replace(fileChooser, [&](const FileDialogRequest &) -> std::optional<QString> {
        ++namesAsked;
        return std::nullopt;
    });
    if (c.colourTable) form->RunMenuCommand(DispatchedCall(QStringLiteral("Options Edit Color Table")));
    if (c.legend) form->MenuAction(QStringLiteral("MenuOptionsEditLegendFile"))->trigger();
    settle();
    if (c.changedTable) {
        ASSERT_NE(colour::FormEditor::instance(), nullptr);
        colour::FormEditor::instance()->editor.changed = true;
    }
    EXPECT_EQ(shownWindows(), 1 + int(c.colourTable) + int(c.legend));

    closeAsTheWindowSystemDoes(*form);
    settle();
    EXPECT_EQ(asked.size(), c.changedTable ? 1 : 0);
    EXPECT_EQ(namesAsked, c.changedTable && c.saveIt && c.newTable ? 1 : 0);
    EXPECT_EQ(form->isVisible(), !c.ends);
    QFile table(ClrName);
    const QByteArray after = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    EXPECT_EQ(after != before, c.changedTable && c.saveIt && !c.newTable);
    if (c.ends) {
        EXPECT_EQ(shownWindows(), 0);
    } else {
        // The editor stays, and so does the main window.
        ASSERT_NE(colour::FormEditor::instance(), nullptr);
        EXPECT_TRUE(colour::FormEditor::instance()->isVisible());
        answer = false;
        closeAsTheWindowSystemDoes(*form);
        settle();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(shownWindows(), 0);
    }
    for (const RecordedMessage &message : messages.messages) ADD_FAILURE() << message.text.toStdString();
}

constexpr EditorsCase kEditorsCases[] = {
    {"ColourTableEditor", true, false, false, false, false, true},
    {"LegendEditor", false, true, false, false, false, true},
    {"BothEditors", true, true, false, false, false, true},
    {"AChangedTableSaved", true, true, true, false, true, true},
    {"AChangedTableNotSaved", true, false, true, false, false, true},
    {"AChangedNewTableWhoseNameIsNotGiven", true, true, true, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Editors, ClosingWithEditors, ::testing::ValuesIn(kEditorsCases),
                         [](const ::testing::TestParamInfo<EditorsCase> &info) {
                             return std::string(info.param.name);
                         });

// The window whose close question the main window's close asks, and the
// answer the user gives.
enum class AskedBy {
    ColourTableEditor,  // "Color table has changed. Do you wish to save?"
    LegendEditor,       // "Legend File has changed. Do you wish to save?"
    ProjectWindow,      // "Project has changed. Save changes?"
};
// YesThenCancel: Yes, then the dialog that asks the name to save under is
// cancelled.
enum class Answer { Yes, No, Escape, YesThenCancel };

struct QuestionCase {
    const char *name;
    AskedBy askedBy;
    Answer answer;
    bool staysOpen;  // the program stays open, with the window that asked and its changes
    bool saved;      // what changed was saved
};

void PrintTo(const QuestionCase &c, std::ostream *out) { *out << c.name; }

class AnsweringTheClosesQuestion : public ClosingBench, public ::testing::WithParamInterface<QuestionCase> {
protected:
    void TearDown() override {
        if (colour::FormEditor *editor = colour::FormEditor::instance()) {
            editor->editor.changed = false;
            editor->close();
        }
        if (colour::FormLegend *legend = colour::FormLegend::instance()) {
            legend->editor.changed = false;
            legend->close();
        }
        ProjectChanged = false;
        ClrName = savedClrName;
        LegName = savedLegName;
        ClosingBench::TearDown();
    }

    // The window that asks, opened and changed.
    void openChanged(AskedBy askedBy) {
        switch (askedBy) {
            case AskedBy::ColourTableEditor: {
                ClrName = path(QStringLiteral("a.clr"));
                form->RunMenuCommand(DispatchedCall(QStringLiteral("Options Edit Color Table")));
                settle();
                colour::FormEditor *editor = colour::FormEditor::instance();
                ASSERT_NE(editor, nullptr);
                // The first class's red from 255 to 7.
                editor->editor.grid.setCellText(1, colour::kColumnRed, QStringLiteral("7"));
                editor->editor.changed = true;
                editor->refresh();
                break;
            }
            case AskedBy::LegendEditor:
                // A new legend: saving it asks its name.
                LegName.clear();
                form->MenuAction(QStringLiteral("MenuOptionsEditLegendFile"))->trigger();
                settle();
                ASSERT_NE(colour::FormLegend::instance(), nullptr);
                colour::FormLegend::instance()->editor.changed = true;
                break;
            case AskedBy::ProjectWindow:
                typed.clear();
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File New Project")));
                settle();
                ASSERT_NE(FormProject::Current(), nullptr);
                ProjectChanged = true;
                // The project's save asks its name.
                typed = {saveTo()};
                break;
        }
    }
    // Where a Yes saves.
    QString saveTo() const {
        switch (GetParam().askedBy) {
            case AskedBy::ColourTableEditor:
                return path(QStringLiteral("a.clr"));
            case AskedBy::LegendEditor:
                return path(QStringLiteral("new.leg"));
            case AskedBy::ProjectWindow:
                break;
        }
        return path(QStringLiteral("new.prj"));
    }
    bool saved() const {
        QFile file(saveTo());
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = file.readAll();
        // The colour table is there from the start, without a 7: saved, its
        // first class is red 7.
        if (GetParam().askedBy == AskedBy::ColourTableEditor) return bytes.contains('7');
        return !bytes.isEmpty();
    }
    // The window that asked is still open, with its changes.
    bool askerOpenAndChanged() const {
        switch (GetParam().askedBy) {
            case AskedBy::ColourTableEditor: {
                const colour::FormEditor *editor = colour::FormEditor::instance();
                return editor != nullptr && editor->isVisible() && editor->editor.changed &&
                       editor->editor.grid.text(1, colour::kColumnRed) == QStringLiteral("7");
            }
            case AskedBy::LegendEditor:
                return colour::FormLegend::instance() != nullptr && colour::FormLegend::instance()->isVisible() &&
                       colour::FormLegend::instance()->editor.changed;
            case AskedBy::ProjectWindow:
                return FormProject::Current() != nullptr && ProjectChanged;
        }
        return false;
    }

    QString savedClrName = ClrName;
    QString savedLegName = LegName;
};

// The main window's close asks each window's close question: Yes saves and
// the program ends, No ends it without saving, and Escape (or the box's own
// close button), or a Yes whose name is then not given, backs out of the
// close: nothing is saved or lost, the
// program stays open with the window that asked and its changes, and the
// next close asks again.
TEST_P(AnsweringTheClosesQuestion, EscapeBacksOutOfTheClose) {
    const QuestionCase &c = GetParam();
    openChanged(c.askedBy);
    if (HasFatalFailure()) return;
    QStringList asked;
    veldra::commands::CloseAnswer answer = veldra::commands::CloseAnswer::StayOpen;
    if (c.answer == Answer::Yes || c.answer == Answer::YesThenCancel) answer = veldra::commands::CloseAnswer::Yes;
    if (c.answer == Answer::No) answer = veldra::commands::CloseAnswer::No;
    const bool cancel = c.answer == Answer::YesThenCancel;
    optionsCancelled = cancel;
    kept.replace(veldra::commands::closeAsker, [&](const QString &text, const QString &) {
        asked << text;
        return answer;
    });
    kept.replace(fileChooser, [this, cancel](const FileDialogRequest &) -> std::optional<QString> {
        if (cancel) return std::nullopt;
        return saveTo();
    });

    closeAsTheWindowSystemDoes(*form);
    settle();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(form->isVisible(), c.staysOpen);
    EXPECT_EQ(saved(), c.saved);
    if (c.staysOpen) {
        EXPECT_TRUE(askerOpenAndChanged());
        // The close is over, not waiting: nothing says it will close.
        EXPECT_FALSE(form->ClosePending());
        EXPECT_TRUE(StatusMessageText(StatusMessage::Closing).isEmpty());
        // The next close asks again; No ends the program.
        answer = veldra::commands::CloseAnswer::No;
        closeAsTheWindowSystemDoes(*form);
        settle();
        EXPECT_EQ(asked.size(), 2);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(saved());
    }
    EXPECT_EQ(shownWindows(), 0);
    for (const RecordedMessage &message : messages.messages) ADD_FAILURE() << message.text.toStdString();
}

constexpr QuestionCase kQuestionCases[] = {
    {"ColourTableYes", AskedBy::ColourTableEditor, Answer::Yes, false, true},
    {"ColourTableNo", AskedBy::ColourTableEditor, Answer::No, false, false},
    {"ColourTableEscape", AskedBy::ColourTableEditor, Answer::Escape, true, false},
    {"LegendYes", AskedBy::LegendEditor, Answer::Yes, false, true},
    {"LegendNo", AskedBy::LegendEditor, Answer::No, false, false},
    {"LegendEscape", AskedBy::LegendEditor, Answer::Escape, true, false},
    {"ProjectYes", AskedBy::ProjectWindow, Answer::Yes, false, true},
    {"ProjectNo", AskedBy::ProjectWindow, Answer::No, false, false},
    {"ProjectEscape", AskedBy::ProjectWindow, Answer::Escape, true, false},
    {"LegendYesNameCancelled", AskedBy::LegendEditor, Answer::YesThenCancel, true, false},
    {"ProjectYesNameCancelled", AskedBy::ProjectWindow, Answer::YesThenCancel, true, false},
};

INSTANTIATE_TEST_SUITE_P(Questions, AnsweringTheClosesQuestion, ::testing::ValuesIn(kQuestionCases),
                         [](const ::testing::TestParamInfo<QuestionCase> &info) {
                             return std::string(info.param.name);
                         });

// What is up when the main window is closed.
enum class Modal {
    PlayedLineBox,  // the error box of a played line, and then the play's halt
    IdleBox,        // an error box while nothing runs
    LutEditor,      // the calibrated colour-table editor, a dialog of Tools > Color Table
};

struct ModalCase {
    const char *name;
    Modal modal;
};

void PrintTo(const ModalCase &c, std::ostream *out) { *out << c.name; }

class ClosingUnderADialog : public ClosingBench, public ::testing::WithParamInterface<ModalCase> {};

// The window system's close of the main window while a box or dialog is up
// is put off, not dropped: the main window stays while the box shows, and
// closes once every box has been answered (and the command that showed it
// has ended).
TEST_P(ClosingUnderADialog, TheCloseIsCarriedOutOnceItIsAnswered) {
    // The program's own boxes, modal over the main window.
    kept.replace(messageSink, MessageBoxSink(form.get()));
    writeImage(QStringLiteral("geo.orb"), 50, 40);
    if (GetParam().modal == Modal::LutEditor) {
        ASSERT_TRUE(play(QStringLiteral("image.cmd"), openImageLine(QStringLiteral("geo.orb"))));
    }
    bool sent = false;
    bool stayedWhileUp = true;
    QStringList answered;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (!sent) {
            sent = true;
            closeAsTheWindowSystemDoes(*form);
            return;
        }
        if (!form->isVisible()) stayedWhileUp = false;
        answered << modal->metaObject()->className();
        modal->close();
    });
    user.start(10);
    switch (GetParam().modal) {
        case Modal::PlayedLineBox:
            EXPECT_FALSE(play(QStringLiteral("missing.cmd"), openImageLine(QStringLiteral("missing.orb"))));
            break;
        case Modal::IdleBox:
            ErrorMessage(QStringLiteral("Something to read"), QStringLiteral("Test.IdleBox"));
            break;
        case Modal::LutEditor:
            form->MenuAction(QStringLiteral("MenuToolsEditLUT"))->trigger();
            break;
    }
    user.stop();
    EXPECT_TRUE(sent);
    EXPECT_FALSE(answered.isEmpty());
    EXPECT_TRUE(stayedWhileUp);
    if (GetParam().modal == Modal::LutEditor) {
        EXPECT_EQ(answered, QStringList{"colour::FormLUTeditor"});
    }
    settle();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(shownWindows(), 0);
}

constexpr ModalCase kModalCases[] = {
    {"PlayedLineBox", Modal::PlayedLineBox},
    {"IdleBox", Modal::IdleBox},
    {"LutEditor", Modal::LutEditor},
};

INSTANTIATE_TEST_SUITE_P(Modals, ClosingUnderADialog, ::testing::ValuesIn(kModalCases),
                         [](const ::testing::TestParamInfo<ModalCase> &info) { return std::string(info.param.name); });

// What the user does while a played batch opens slow maps, with the
// colour-table editor and a project of one item open: a click on the
// editor's Color cell (which opens the colour picker when nothing runs) and
// on the item's box (which opens the variable chooser for its placeholder).
class InputWhilePlaying : public OneCommandAtATime {
protected:
    void SetUp() override {
        OneCommandAtATime::SetUp();
        // A window that opens is closed at once, and named: the test fails
        // instead of waiting for a person.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened << modal->windowTitle() + u' ' + QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        watch.start(20);
        savedClrName = ClrName;
    }
    void TearDown() override {
        watch.stop();
        delete colour::FormEditor::instance();
        ClrName = savedClrName;
        OneCommandAtATime::TearDown();
    }

    QTimer watch;
    QStringList opened;
    QString savedClrName;
};

TEST_F(InputWhilePlaying, TheColourCellAndTheItemBoxOpenNothingAndThePlayEnds) {
    writeSlowMap(QStringLiteral("slow.bna"), 250, 3000);
    typed = {write(QStringLiteral("one.prj"),
                   "[Parameters]\r\nRain,File Open Image,\"%IMG%,,a.clr\"\r\n\r\n"
                   "[Variables]\r\n[IMG]\r\nrain,rain.img\r\n\r\n[Settings]\r\n[Window1]\r\nRain, N, \r\n"),
             QStringLiteral("1"),
             QStringLiteral("1")};
    form->RunMenuCommand(DispatchedCall(QStringLiteral("File Open Project")));
    FormProject *project = FormProject::Current();
    ASSERT_NE(project, nullptr);
    QCheckBox *box = project->Panel()->chkLegend(0);
    ASSERT_NE(box, nullptr);
    ClrName = write(QStringLiteral("one.clr"), "Colours\r\n0\t0\t255\t0\t0\tred\r\n");
    colour::OptionsEditColorTable();
    colour::FormEditor *editor = colour::FormEditor::instance();
    ASSERT_NE(editor, nullptr);
    settle();
    const QTableWidget &grid = *editor->GridMain;
    const QPoint colourCell = grid.visualRect(grid.model()->index(0, colour::kColumnSwatch)).center();
    ColorChoice = 3;
    EGACancelled = false;
    ProjectChanged = false;
    notices.clear();

    int clicks = 0;
    QTimer user;
    user.setInterval(100);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!CommandRunning() || box == nullptr) return;
        ++clicks;
        window_input::click(*editor->GridMain->viewport(), colourCell);
        window_input::click(*box, window_input::checkMark(*box));
    });
    user.start();
    const bool played = play(QStringLiteral("slow.cmd"),
                             openMapLine(QStringLiteral("slow.bna")) + openMapLine(QStringLiteral("slow.bna")));
    user.stop();
    settle();
    EXPECT_TRUE(played);
    EXPECT_GE(clicks, 2);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    EXPECT_TRUE(refusedWhile(QStringLiteral("Batch Play")));
    // The play reached its last line: both maps have their windows, beside
    // the project's own.
    EXPECT_EQ(windows().size(), 3u);
    // Nothing changed: the picker's choices, the cell, the box, the item's
    // choice and the project.
    EXPECT_EQ(ColorChoice, 3);
    EXPECT_FALSE(EGACancelled);
    EXPECT_EQ(grid.item(0, colour::kColumnRed)->text(), QStringLiteral("255"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(project->Model().Choice(1, 0).isEmpty());
    EXPECT_FALSE(ProjectChanged);
    EXPECT_FALSE(CommandRunning());
}

// What the user does to the first of two windows while a played batch's
// second line draws into the second, before a third line that acts on the
// active window (it draws a map into it).
enum class OtherWindow {
    TitleBar,     // a click on its title bar: refused
    ListPick,     // picked from the Window menu's list: comes forward, and
                  // becomes the active window once the play has ended
    CloseButton,  // its title bar's close button: it closes
};

struct OtherWindowCase {
    const char *name;
    OtherWindow act;
};

void PrintTo(const OtherWindowCase &c, std::ostream *out) { *out << c.name; }

class ActivationWhilePlaying : public OneCommandAtATime, public ::testing::WithParamInterface<OtherWindowCase> {
protected:
    // The Window menu's list entry of `window`, as the menu lists it.
    QAction *listEntryOf(const FormSub &window) {
        QMenu *menu = form->MenuAction(QStringLiteral("MenuWindow"))->menu();
        emit menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String("MenuWindowList") &&
                action->text().remove(u'&').endsWith(window.windowTitle()))
                return action;
        return nullptr;
    }
    static bool holds(FormSub &window, const QString &command) {
        for (const QString &item : window.executor().list().ListFunctions)
            if (item.startsWith(command)) return true;
        return false;
    }
};

TEST_P(ActivationWhilePlaying, TheNextLineActsOnTheWindowThePlayMadeActive) {
    writeSlowMap(QStringLiteral("slow.bna"), 250, 3000);
    writeSlowMap(QStringLiteral("small.bna"), 2, 10);
    QPointer<FormSub> first;
    QPointer<FormSub> second;
    int acted = 0;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (acted > 0 || !CommandRunning() || windows().size() < 2) return;
        first = windows()[0];
        second = windows()[1];
        if (form->mdiArea()->activeSubWindow() != second) return;
        ++acted;
        switch (GetParam().act) {
            case OtherWindow::TitleBar:
                window_input::click(
                    *first, QPoint(first->width() / 2, first->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2));
                break;
            case OtherWindow::ListPick:
                if (QAction *entry = listEntryOf(*first)) entry->trigger();
                break;
            case OtherWindow::CloseButton:
                window_input::click(*first, window_input::closeButtonOf(*first));
                break;
        }
        // The first window did not become the active one.
        EXPECT_EQ(form->mdiArea()->activeSubWindow(), second.data());
    });
    user.start();
    QByteArray retrieve = openMapLine(QStringLiteral("small.bna"));
    retrieve.replace("File Open Map", "File Retrieve Map");
    const bool played =
        play(QStringLiteral("three.cmd"),
             openMapLine(QStringLiteral("small.bna")) + openMapLine(QStringLiteral("slow.bna")) + retrieve);
    user.stop();
    EXPECT_TRUE(played);
    ASSERT_EQ(acted, 1);
    ASSERT_TRUE(second);
    // The third line drew into the window the play had made active.
    EXPECT_TRUE(holds(*second, QStringLiteral("File Retrieve Map")));
    settle();
    switch (GetParam().act) {
        case OtherWindow::TitleBar:
            ASSERT_TRUE(first);
            EXPECT_FALSE(holds(*first, QStringLiteral("File Retrieve Map")));
            EXPECT_TRUE(refusedWhile(QStringLiteral("Batch Play")));
            EXPECT_EQ(form->mdiArea()->activeSubWindow(), second.data());
            break;
        case OtherWindow::ListPick:
            // Carried out once the play has ended, not dropped.
            ASSERT_TRUE(first);
            EXPECT_FALSE(holds(*first, QStringLiteral("File Retrieve Map")));
            EXPECT_EQ(form->mdiArea()->activeSubWindow(), first.data());
            EXPECT_EQ(WindowCurrent, first->DisplayId());
            break;
        case OtherWindow::CloseButton:
            EXPECT_FALSE(first);
            EXPECT_EQ(windows().size(), 1u);
            EXPECT_EQ(form->mdiArea()->activeSubWindow(), second.data());
            break;
    }
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

constexpr OtherWindowCase kOtherWindowCases[] = {
    {"TitleBar", OtherWindow::TitleBar},
    {"ListPick", OtherWindow::ListPick},
    {"CloseButton", OtherWindow::CloseButton},
};

INSTANTIATE_TEST_SUITE_P(OtherWindow, ActivationWhilePlaying, ::testing::ValuesIn(kOtherWindowCases),
                         [](const ::testing::TestParamInfo<OtherWindowCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// When the window system's close of the main window comes.
enum class CloseMoment {
    StartUp,  // at the first event pass after the window shows
    DuringTheCommandLinesPlay,
    RightAfterTheCommandLinesPlay,  // the start-up has just ended with the play
    Idle,
    DuringAPlay,
    DuringABox,        // an error box while nothing runs
    WithAnEditorOpen,  // the colour-table editor beside the main window
};

struct CloseMomentCase {
    const char *name;
    CloseMoment moment;
    bool seenWaiting;  // the close is seen put off, the window staying, until what held it ends
    // What the status line says the close waits for, all the while it waits.
    MainClose::Hold waitsFor;
};

void PrintTo(const CloseMomentCase &c, std::ostream *out) { *out << c.name; }

// A bench whose main window may be one of the test's own, started as
// main() starts it.
class OwnMainWindow : public ClosingBench {
protected:
    void TearDown() override {
        own.reset();
        ClrName = savedClrName;
        if (colour::FormEditor *editor = colour::FormEditor::instance()) {
            editor->editor.changed = false;
            editor->close();
        }
        ClosingBench::TearDown();
    }

    // A main window of its own, started with `commandLine`, as main() does.
    FormMain &startOwn(const QString &commandLine) {
        form.reset();
        own = std::make_unique<FormMain>(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                                         QStringLiteral(PROGRAM_DIRECTORY),
                                         commandLine);
        ConnectKeepingTestSinks(ownLinks, *own, kept);
        return *own;
    }

    // Lets events run until the window has closed, at most `ms`.
    static bool closedWithin(const FormMain &main, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (main.isVisible() && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return !main.isVisible();
    }

    ProgramLinks ownLinks;
    std::unique_ptr<FormMain> own;
    QString savedClrName = ClrName;
};

class ClosingAtEachMoment : public OwnMainWindow, public ::testing::WithParamInterface<CloseMomentCase> {};

// The window system's close of the main window, at each moment: carried
// out at once when nothing puts it off, else put off (the window stays)
// and carried out within a second of what held it ending: a step of the
// start-up, the command line's play, a play, a box. The close is then done
// for good, and no window of the program is left.
TEST_P(ClosingAtEachMoment, TheCloseIsCarriedOutOnceWhatHeldItEnds) {
    const CloseMomentCase &c = GetParam();
    writeImage(QStringLiteral("geo.orb"), 50, 40);
    writeSlowMap(QStringLiteral("slow.bna"), 120, 2000);
    const QString slowPlay = write(QStringLiteral("slow.cmd"),
                                   openMapLine(QStringLiteral("slow.bna")) + openImageLine(QStringLiteral("geo.orb")));
    FormMain *closing = form.get();
    bool sent = false;
    bool stayedWhileHeld = true;
    bool sawWaiting = false;
    // Each time the close is seen waiting for what holds it, the status
    // line's message says so; anything else it said meanwhile.
    bool said = false;
    QStringList saidOtherwise;
    QTimer when;
    // `interval` 0 looks at every pass of the event loop: the start-up lets
    // events run only now and then, however slow the machine.
    const auto sendWhen = [&](const std::function<bool()> &now, int interval = 10) {
        QObject::connect(&when, &QTimer::timeout, [&, now] {
            if (sent) {
                if (closing->ClosePending()) sawWaiting = true;
                // Looked at while what holds the close is in force (not in
                // the pass between its end and the close).
                if (c.waitsFor != MainClose::Hold::None && closing->ClosePending() &&
                    closing->mainClose().HoldNow() == c.waitsFor) {
                    const QLabel *line = closing->findChild<QLabel *>(kPanelMessage);
                    const QString text = line != nullptr ? line->text() : QString();
                    if (!text.isEmpty() && text == MainClose::WaitingText(c.waitsFor))
                        said = true;
                    else
                        saidOtherwise << text;
                }
                if (closing->ClosePending() && !closing->isVisible()) stayedWhileHeld = false;
                return;
            }
            if (!closing->isVisible() || !now()) return;
            sent = true;
            closeAsTheWindowSystemDoes(*closing);
        });
        when.start(interval);
    };
    switch (c.moment) {
        case CloseMoment::StartUp:
        case CloseMoment::DuringTheCommandLinesPlay: {
            const bool byPlay = c.moment == CloseMoment::DuringTheCommandLinesPlay;
            closing = &startOwn(byPlay ? QStringLiteral("Batch Play, \"%1\"").arg(slowPlay) : QString());
            sendWhen([byPlay] { return !byPlay || CommandRunning(); }, byPlay ? 10 : 0);
            ASSERT_EQ(closing->Startup(), FormMain::StartupResult::Running);
            when.stop();
            break;
        }
        case CloseMoment::RightAfterTheCommandLinesPlay:
            closing = &startOwn(QStringLiteral("Batch Play, \"%1\"").arg(slowPlay));
            ASSERT_EQ(closing->Startup(), FormMain::StartupResult::Running);
            ASSERT_TRUE(closing->isVisible());
            sent = true;
            closeAsTheWindowSystemDoes(*closing);
            break;
        case CloseMoment::Idle:
            sent = true;
            closeAsTheWindowSystemDoes(*closing);
            break;
        case CloseMoment::DuringAPlay:
            sendWhen([] { return CommandRunning(); });
            EXPECT_TRUE(form->BatchRun(slowPlay));
            when.stop();
            // Put off until the play has ended, and not carried out inside it.
            EXPECT_TRUE(form->isVisible());
            break;
        case CloseMoment::DuringABox:
            kept.replace(messageSink, MessageBoxSink(form.get()));
            sendWhen([] { return QApplication::activeModalWidget() != nullptr; });
            // The box is answered once the close is seen waiting for it and
            // the status line was looked at meanwhile (or, should it never
            // be, half a second later, to fail the test). The window
            // manager's message is taken as it comes, so the close may wait
            // from the tick that sends it: the line is looked at from the
            // next tick on.
            QObject::connect(&when, &QTimer::timeout, [&, ticks = 0]() mutable {
                QWidget *box = QApplication::activeModalWidget();
                if (box == nullptr || !sent) return;
                if (closing->ClosePending()) sawWaiting = true;
                if ((closing->ClosePending() && said) || ++ticks > 50) box->close();
            });
            ErrorMessage(QStringLiteral("Something to read"), QStringLiteral("Test.CloseMoment"));
            when.stop();
            break;
        case CloseMoment::WithAnEditorOpen:
            ClrName = path(QStringLiteral("a.clr"));
            form->RunMenuCommand(DispatchedCall(QStringLiteral("Options Edit Color Table")));
            settle();
            ASSERT_NE(colour::FormEditor::instance(), nullptr);
            sent = true;
            closeAsTheWindowSystemDoes(*form);
            break;
    }
    ASSERT_TRUE(sent);
    EXPECT_TRUE(stayedWhileHeld);
    EXPECT_EQ(sawWaiting, c.seenWaiting);
    EXPECT_EQ(said, c.seenWaiting);
    EXPECT_EQ(saidOtherwise, QStringList());
    EXPECT_TRUE(closedWithin(*closing, 1000));
    EXPECT_TRUE(closing->mainClose().Done());
    EXPECT_FALSE(closing->ClosePending());
    // Carried out: nothing says any more that the program will close.
    EXPECT_TRUE(StatusMessageText(StatusMessage::Closing).isEmpty());
    EXPECT_EQ(shownWindows(), 0);
    for (const RecordedMessage &message : messages.messages)
        if (c.moment != CloseMoment::DuringABox) ADD_FAILURE() << message.text.toStdString();
}

constexpr CloseMomentCase kCloseMomentCases[] = {
    {"StartUp", CloseMoment::StartUp, false, MainClose::Hold::None},
    {"DuringTheCommandLinesPlay", CloseMoment::DuringTheCommandLinesPlay, true, MainClose::Hold::Command},
    {"RightAfterTheCommandLinesPlay", CloseMoment::RightAfterTheCommandLinesPlay, false, MainClose::Hold::None},
    {"Idle", CloseMoment::Idle, false, MainClose::Hold::None},
    {"DuringAPlay", CloseMoment::DuringAPlay, true, MainClose::Hold::Command},
    {"DuringABox", CloseMoment::DuringABox, true, MainClose::Hold::Modal},
    {"WithAnEditorOpen", CloseMoment::WithAnEditorOpen, false, MainClose::Hold::None},
};

INSTANTIATE_TEST_SUITE_P(Moments, ClosingAtEachMoment, ::testing::ValuesIn(kCloseMomentCases),
                         [](const ::testing::TestParamInfo<CloseMomentCase> &info) {
                             return std::string(info.param.name);
                         });

// Threads that keep cores busy for as long as they live, as other work on
// the machine does.
class BusyThreads {
public:
    explicit BusyThreads(int count) {
        for (int k = 0; k < count; ++k)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) spins_.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (std::thread &thread : threads_) thread.join();
    }
    BusyThreads(const BusyThreads &) = delete;
    BusyThreads &operator=(const BusyThreads &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> spins_{0};
    std::vector<std::thread> threads_;
};

class ClosingAtStartUp : public OwnMainWindow {};

// The real start-up, with its splash box, its libraries and the program's
// wiring, two threads keeping cores busy beside it: the window system's
// close comes at one pass of the event loop after the window shows, each
// pass in turn (the event loop's own passes, counted as it wakes), without
// a command line and with one that plays a batch file of one line. Every close ends
// the program: the window closes by the end of the start-up or at the
// event loop's first passes after it, the close is carried out for good,
// nothing is reported and no window is left.
TEST_F(ClosingAtStartUp, ACloseAtEveryPassEndsTheProgram) {
    // The program's own splash box.
    kept.replace(splashBox, {});
    const QString withPlay =
        QStringLiteral("Batch Play, \"%1\"")
            .arg(write(QStringLiteral("one.cmd"),
                       "Process Images New, \"" + path(QStringLiteral("a.img")).toUtf8() + ", 3, 3, 1\"\r\n"));
    form.reset();
    const BusyThreads busy(2);
    for (const QString &commandLine : {QString(), withPlay}) {
        int sentAt = 0;
        for (int at = 1;; ++at) {
            const QString label = QStringLiteral("pass %1 of \"%2\"").arg(at).arg(commandLine);
            SeamScope scope;
            ProgramLinks links;
            FormMain main(QDir(QStringLiteral(PROGRAM_DIRECTORY)).filePath(QStringLiteral("veldra51")),
                          QStringLiteral(PROGRAM_DIRECTORY),
                          commandLine);
            ConnectKeepingTestSinks(links, main, scope);
            int passes = 0;
            bool sent = false;
            const QMetaObject::Connection counting =
                QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
                    if (sent || !main.isVisible()) return;
                    // The splash ends sooner than its 5 s, so that the passes
                    // run out soon.
                    for (QWidget *window : QApplication::topLevelWidgets())
                        if (auto *about = qobject_cast<FormAbout *>(window);
                            about != nullptr && about->Timer1->isActive() && about->Timer1->interval() > 200)
                            about->Timer1->start(200);
                    if (++passes != at) return;
                    sent = true;
                    closeAsTheWindowSystemDoes(main);
                });
            const FormMain::StartupResult started = main.Startup();
            QObject::disconnect(counting);
            ASSERT_EQ(started, FormMain::StartupResult::Running) << qPrintable(label);
            if (!sent) {
                // The start-up let events run fewer times.
                EXPECT_TRUE(main.close()) << qPrintable(label);
                break;
            }
            sentAt = at;
            // The event loop, as the program's main() starts it.
            EXPECT_TRUE(closedWithin(main, 2000)) << qPrintable(label);
            EXPECT_TRUE(main.mainClose().Done()) << qPrintable(label);
            EXPECT_EQ(shownWindows(), 0) << qPrintable(label);
        }
        EXPECT_GT(sentAt, 2) << qPrintable(commandLine);
    }
    for (const RecordedMessage &message : messages.messages) ADD_FAILURE() << message.text.toStdString();
}

struct WaitingTextCase {
    const char *language;
    const char *said;  // what the status line says while the close waits for a play
};

void PrintTo(const WaitingTextCase &c, std::ostream *out) { *out << c.language; }

class ClosingDuringAPlay : public OwnMainWindow, public ::testing::WithParamInterface<WaitingTextCase> {
protected:
    void TearDown() override {
        OwnMainWindow::TearDown();
        SetLanguageOffset(QStringLiteral("English"));
    }
};

// A close that waits for a play says so on the status line, in the user's
// language, from the moment it is put off until it is carried out: the
// play named as the Batch menu names it, and Stop, which ends it sooner.
TEST_P(ClosingDuringAPlay, SaysSoInTheUsersLanguageUntilItIsCarriedOut) {
    writeSlowMap(QStringLiteral("slow.bna"), 120, 2000);
    const QString slowPlay = write(QStringLiteral("slow.cmd"), openMapLine(QStringLiteral("slow.bna")));
    SaveParameter(QStringLiteral("LangName"), QString::fromLatin1(GetParam().language));
    FormMain &closing = startOwn(QString());
    ASSERT_EQ(closing.Startup(), FormMain::StartupResult::Running);
    const QLabel *line = closing.findChild<QLabel *>(kPanelMessage);
    ASSERT_NE(line, nullptr);
    bool sent = false;
    QStringList said;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!sent && CommandRunning()) {
            sent = true;
            closeAsTheWindowSystemDoes(closing);
            return;
        }
        if (sent && closing.ClosePending()) said << line->text();
    });
    user.start(10);
    EXPECT_TRUE(closing.BatchRun(slowPlay));
    user.stop();
    ASSERT_TRUE(sent);
    said.removeDuplicates();
    EXPECT_EQ(said, QStringList{QString::fromUtf8(GetParam().said)});
    EXPECT_TRUE(closedWithin(closing, 1000));
    EXPECT_TRUE(StatusMessageText().isEmpty());
}

constexpr WaitingTextCase kWaitingTextCases[] = {
    {"English", "Closing: the program ends once Batch Play has finished, or press Stop"},
    {"French", "Fermeture : le programme se fermera à la fin de Macro Exécuter, ou appuyez sur Arrêter"},
    {"Spanish", "Cerrando: el programa se cerrará cuando termine Ejecutar Comandos, o pulse Detener"},
};

INSTANTIATE_TEST_SUITE_P(Languages, ClosingDuringAPlay, ::testing::ValuesIn(kWaitingTextCases),
                         [](const ::testing::TestParamInfo<WaitingTextCase> &info) {
                             return std::string(info.param.language);
                         });

// What is up when the main window is closed, the command it came with still
// running behind it.
enum class UpWhenClosed {
    HeaderEditor,  // Process > Header > Edit
    LutEditor,     // Tools > Color Table, the calibrated editor
    ListBuilder,   // a parameter dialog's browse button of a list row
    ErrorBox,      // File > Open > Image of a file that is not there
};

struct EditorCloseCase {
    const char *name;
    UpWhenClosed up;
    const char *language;
    const char *said;  // the status line, all the while the close waits
};

void PrintTo(const EditorCloseCase &c, std::ostream *out) { *out << c.name; }

class ClosingUnderAnEditor : public OwnMainWindow, public ::testing::WithParamInterface<EditorCloseCase> {
protected:
    void TearDown() override {
        OwnMainWindow::TearDown();
        SetLanguageOffset(QStringLiteral("English"));
        LoadFunctionNames();
    }
};

// A close of the main window under an editor, or a box, that its command
// shows: the editor holds the close (the command waits for it), so the
// status line names the editor and what ends the wait, in the user's
// language, not the command and a Stop that the editor keeps out of reach;
// once the editor is answered the program ends.
TEST_P(ClosingUnderAnEditor, NamesTheEditorUntilItIsAnswered) {
    const EditorCloseCase &c = GetParam();
    const QString image = writeImage(QStringLiteral("geo.orb"), 50, 40);
    SaveParameter(QStringLiteral("LangName"), QString::fromLatin1(c.language));
    FormMain &closing = startOwn(QString());
    ASSERT_EQ(closing.Startup(), FormMain::StartupResult::Running);
    kept.replace(messageSink, MessageBoxSink(&closing));
    ASSERT_TRUE(closing.BatchRun(write(QStringLiteral("image.cmd"), openImageLine(QStringLiteral("geo.orb")))));
    const QLabel *line = closing.findChild<QLabel *>(kPanelMessage);
    ASSERT_NE(line, nullptr);
    // The list builder opens from the parameter dialog itself.
    if (c.up == UpWhenClosed::ListBuilder)
        kept.replace(veldra::commands::optionsDialogRunner, veldra::commands::OptionsDialogRunner{});
    // The editor (or box) that the close comes under, and the window that
    // is up before it (the parameter dialog whose button opens it).
    const auto isUp = [&c](const QWidget *modal) {
        const QString kind = QString::fromLatin1(modal->metaObject()->className());
        switch (c.up) {
            case UpWhenClosed::HeaderEditor:
                return kind == u"FormHeader";
            case UpWhenClosed::LutEditor:
                return kind == u"colour::FormLUTeditor";
            case UpWhenClosed::ListBuilder:
                return modal->objectName() == u"FormList";
            case UpWhenClosed::ErrorBox:
                return kind == u"QMessageBox";
        }
        return false;
    };
    bool sent = false;
    bool browsed = false;
    bool answered = false;
    QElapsedTimer sinceSent;
    QStringList said;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (!isUp(modal)) {
            // The parameter dialog: its list row's browse button opens the
            // list builder (clicked from a pass of its own, since the list
            // builder's wait must let this timer run); once that is
            // answered, the dialog is cancelled.
            auto *dialog = dynamic_cast<veldra::commands::FormOptsWindow *>(modal);
            if (dialog != nullptr && !answered) {
                if (!browsed)
                    QTimer::singleShot(0, dialog, [dialog] { window_input::click(*dialog->browseButton(0)); });
                browsed = true;
            } else if (auto *other = qobject_cast<QDialog *>(modal))
                other->reject();
            return;
        }
        if (!sent) {
            sent = true;
            sinceSent.start();
            closeAsTheWindowSystemDoes(closing);
            return;
        }
        if (closing.ClosePending()) said << line->text();
        // Looked at past the close's own look again at what holds it.
        if (sinceSent.elapsed() < 400) return;
        answered = true;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    });
    user.start(10);
    switch (c.up) {
        case UpWhenClosed::HeaderEditor:
            typed = {image};
            closing.MenuAction(QStringLiteral("menuProcessHeaderEdit"))->trigger();
            break;
        case UpWhenClosed::LutEditor:
            closing.MenuAction(QStringLiteral("MenuToolsEditLUT"))->trigger();
            break;
        case UpWhenClosed::ListBuilder:
            closing.MenuAction(QStringLiteral("MenuProcessSeriesMax"))->trigger();
            break;
        case UpWhenClosed::ErrorBox:
            typed = {path(QStringLiteral("missing.orb"))};
            closing.MenuAction(QStringLiteral("MenuFileOpenImage"))->trigger();
            break;
    }
    ASSERT_TRUE(sent);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(closedWithin(closing, 1000));
    user.stop();
    said.removeDuplicates();
    EXPECT_EQ(said, QStringList{QString::fromUtf8(c.said)});
    messages.messages.clear();
}

const char *const kBoxEnglish = "Closing: the program ends once the open dialog box is answered";
const char *const kBoxFrench =
    "Fermeture : le programme se fermera dès que vous aurez répondu à la boîte de dialogue ouverte";
const char *const kBoxSpanish = "Cerrando: el programa se cerrará cuando responda al cuadro de diálogo abierto";

const EditorCloseCase kEditorCloseCases[] = {
    {"HeaderEditorEnglish", UpWhenClosed::HeaderEditor, "English", kBoxEnglish},
    {"HeaderEditorFrench", UpWhenClosed::HeaderEditor, "French", kBoxFrench},
    {"HeaderEditorSpanish", UpWhenClosed::HeaderEditor, "Spanish", kBoxSpanish},
    {"LutEditorEnglish", UpWhenClosed::LutEditor, "English", kBoxEnglish},
    {"LutEditorFrench", UpWhenClosed::LutEditor, "French", kBoxFrench},
    {"LutEditorSpanish", UpWhenClosed::LutEditor, "Spanish", kBoxSpanish},
    {"ListBuilderEnglish", UpWhenClosed::ListBuilder, "English", kBoxEnglish},
    {"ListBuilderFrench", UpWhenClosed::ListBuilder, "French", kBoxFrench},
    {"ListBuilderSpanish", UpWhenClosed::ListBuilder, "Spanish", kBoxSpanish},
    {"ErrorBoxEnglish", UpWhenClosed::ErrorBox, "English", kBoxEnglish},
};

INSTANTIATE_TEST_SUITE_P(Editors, ClosingUnderAnEditor, ::testing::ValuesIn(kEditorCloseCases),
                         [](const ::testing::TestParamInfo<EditorCloseCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace VELDRA_TEST_FILE
