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
#include "../../engine/orb_bytes.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "image/orb_header.h"
#include "message_recorder.h"
#include "program_wiring.h"
#include "projects/form_project.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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
    CloseButton,  // the window's own close
    FileClose,    // File Close
    NewProject,   // File New Project
    Maximise,     // the window is maximised
};

struct DrawingCase {
    const char *name;
    WhileDrawing action;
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
        kept.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
            for (std::size_t k = 0; k < typed.size(); ++k) dialog.rows[k].text = typed[k];
            return true;
        });
        // An offered project item is declined.
        kept.replace(projectQuestions,
                     ProjectQuestions{[](const QString &, const QString &) { return QString(); },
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
        engine::OrbHeader h;
        h.IMAGE_TYPE = 200;
        h.PROJECTION = 3;
        h.WIDTH = width;
        h.HEIGHT = height;
        h.LAT_CENTER = 10;
        h.LONG_CENTER = 20;
        h.DX = 0.1;
        h.DY = 0.1;
        h.LOWER = 0;
        h.UPPER = 250;
        h.M = 1;
        std::string pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) pixels += char(column % 4);
        return write(name, QByteArray::fromStdString(orb_file_bytes(h, pixels)));
    }
    bool play(const QString &name, const QByteArray &lines) { return form->BatchRun(write(name, lines)); }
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
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File Close")));
                break;
            case WhileDrawing::NewProject:
                typed.clear();
                form->RunMenuCommand(DispatchedCall(QStringLiteral("File New Project")));
                break;
            case WhileDrawing::Maximise:
                drawn->showMaximized();
                break;
        }
    });
    inside.start();
    play(QStringLiteral("big.cmd"), openImageLine(QStringLiteral("big.orb")));
    inside.stop();
    settle();
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(engineWindows(), heldEngineWindows());
    clickIntoEveryWindow();
}

constexpr DrawingCase kDrawingCases[] = {
    {"CloseButton", WhileDrawing::CloseButton},
    {"FileClose", WhileDrawing::FileClose},
    {"NewProject", WhileDrawing::NewProject},
    {"Maximise", WhileDrawing::Maximise},
};

INSTANTIATE_TEST_SUITE_P(WhileDrawing, ClosingWhileDrawing, ::testing::ValuesIn(kDrawingCases),
                         [](const ::testing::TestParamInfo<DrawingCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
