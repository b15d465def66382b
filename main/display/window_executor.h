// The executor of a child window: the command list that built the window's
// content, the running of one command (its row of the command table,
// window_commands.h) and the replay of the list.
//
// A window holds one executor over its picture and its legend column.
// Running a command: the command's parameter text sets the parameter
// variables, the window routine of its record (CommandRecord::window)
// carries it out in the window, a command to keep is appended to the list
// (CommandListItem) and offered to an open project, the current command is
// cleared and the main toolbar follows the window type. Redrawing
// re-initialises the window (through its owner) and runs the list again; a
// replay of the same list at the same picture size in the same engine
// window restores the picture it left instead of drawing everything again.
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"
#include "display/form_sub_state.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class FormSub;
class FormSubHost;
class PictureBox;
class ProjectWindowHook;
class WindowLegend;
class WindowOwner;

class WindowExecutor {
public:
    // `window` is what the window routines and the stand-in are handed;
    // `owner` re-initialises the window and hears when its commands are
    // done; `host` (may be null) follows the window type in its toolbar and
    // switches its Draw Legend menu.
    WindowExecutor(FormSub &window, WindowOwner &owner, FormSubHost *host, PictureBox &picture,
                   const WindowIdentity &identity, WindowLegend &legend)
        : window_(window), owner_(owner), host_(host), picture_(picture), identity_(identity), legend_(legend) {}
    WindowExecutor(const WindowExecutor &) = delete;
    WindowExecutor &operator=(const WindowExecutor &) = delete;

    // The command list and whether it is being replayed.
    CommandList &list() { return list_; }
    const CommandList &list() const { return list_; }

    // The command channel: the window runs the command, then reports a
    // failure of the display engine.
    void LabelBox(const CommandCall &call);
    // True when the command last handed to LabelBox failed: it was unknown,
    // an error was reported while it ran, or the display engine flagged one.
    bool LastRunFailed() const { return lastRunFailed_; }
    // Carries out the command in the window (the window routine of its
    // record, after its parameter text has set the parameter variables),
    // stores it in the command list when it is one to keep, offers it to an
    // open project, clears the current command and updates the main toolbar.
    void RunFunction(const CommandCall &call);
    // The command being carried out; an empty call between commands.
    const CommandCall &RunningCall() const { return call_; }
    // A command or a replay of the window is running now (it may let
    // events run), or other work holds the window (Hold).
    bool Running() const { return running_ > 0; }

    // Holds the window while it lives: work that draws into the window
    // outside a command (a click of a mouse tool) counts as running,
    // so that a closing meanwhile keeps the window, its picture and its
    // engine window until the work is done. RunFunction and RedrawWindow
    // hold it themselves.
    class Hold {
    public:
        explicit Hold(WindowExecutor &executor);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        WindowExecutor &executor_;
    };

    // Re-initialises the window and replays its command list; asked again
    // while the list plays, plays it once more when that pass is over.
    void RedrawWindow();
    // The picture now shown is what a replay of the list draws (the empty
    // list's white picture, say): kept for the next replay.
    void TakeSnapshot();
    // The picture no longer is what the kept one was (the engine window
    // went, the window was drawn on by other means).
    void ForgetSnapshot() { snapshot_.valid = false; }
    // Said by a command that redraws the window itself (View Redraw, Edit
    // Undo) before it changes anything: the picture kept before the command
    // still stands for the list, so that a redraw of an unchanged list
    // restores it. Any other command counts as changing the picture.
    void KeepSnapshotForRedraw();

    // Both walk the list and set the parameter variables as its commands
    // set them, in order. getWindowSubFilename puts the image window
    // (ImgX1..ImgY2) back as it was and answers the file of the last image,
    // IDRISI, ERDAS or bitmap load of the list; getWindowSubColorTable
    // answers the colour table of the last image, IDRISI or ERDAS load.
    // "" when there is none.
    QString getWindowSubFilename();
    QString getWindowSubColorTable();

    // A stand-in for the window routines, for tests of the main window:
    // while one is in place it carries out every command instead of them and
    // answers whether it knew the command (an unknown one is reported).
    using StandIn = std::function<bool(FormSub &, const CommandCall &)>;
    static inline Seam<StandIn> standIn{kCallersOwnPart};

private:
    bool runEnd(const CommandCall &call, bool clearCoords);
    void takeItemImageWindow(const CommandCall &call);
    bool snapshotCoversPicture() const;
    void replayList();
    bool replayFromSnapshot();
    QString walkList(bool colourTable);
    // Switches the main window's Draw Legend menu.
    void enableLegends(bool flag);
    void buttonBarUpdate();

    FormSub &window_;
    WindowOwner &owner_;
    FormSubHost *host_;
    PictureBox &picture_;
    const WindowIdentity &identity_;
    WindowLegend &legend_;
    CommandList list_;
    bool lastRunFailed_ = false;
    CommandCall call_;  // the command being carried out
    // The project window that was open when the running command started:
    // only that project is offered the command.
    const ProjectWindowHook *projectAtStart_ = nullptr;
    bool redrawAgain_ = false;
    int running_ = 0;  // depth of the commands now running
    // Whether the kept picture stood for the list when the running command
    // started.
    bool snapshotBeforeRun_ = false;

    // The picture as a replay of `list` draws it at `size` (kept after every
    // complete replay and after every command run on top of such a
    // picture).
    struct ReplaySnapshot {
        QStringList list;
        QSize size;
        qint16 legendWidth = 0;
        qint16 displayId = 0;
        QImage picture;
        std::array<QString, 4> imageWindow;    // ImgX1, ImgY1, ImgX2, ImgY2 as the replay left them
        std::array<qint16, 4> bitmapWindow{};  // BmpX1, BmpY1, BmpX2, BmpY2 likewise
        bool valid = false;
    } snapshot_;
};
