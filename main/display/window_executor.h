// The executor of a child window: the command list that built the window's
// content, the running of one command (its row of the command table,
// window_commands.h) and the replay of the list.
//
// A window holds one executor over itself. Running a command: the command's
// parameter text sets the parameter variables, the window routine of its
// record (CommandRecord::window) carries it out in the window, a command to keep is appended to the
// list (CommandListItem) and offered to an open project, the current command
// is cleared and the main toolbar follows the window type. Redrawing
// re-initialises the window and runs the list again; a replay of the same
// list at the same picture size in the same engine window restores the
// picture it left instead of drawing everything again.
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

class WindowExecutor {
public:
    explicit WindowExecutor(FormSub &window) : f_(window) {}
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
    // A command of the window is running now (it may let events run).
    bool Running() const { return running_ > 0; }

    // Re-initialises the window and replays its command list; asked again
    // while the list plays, plays it once more when that pass is over.
    void RedrawWindow();
    // The picture now shown is what a replay of the list draws (the empty
    // list's white picture, say): kept for the next replay.
    void TakeSnapshot();
    // The picture no longer is what the kept one was (the engine window
    // went, the window was drawn on by other means).
    void ForgetSnapshot() { snapshot_.valid = false; }

    // The file of the last image, IDRISI, ERDAS or bitmap load of the list;
    // "" when there is none. Leaves every parameter variable as the list's
    // commands set it, except the image window.
    QString getWindowSubFilename();
    // The colour table of the last image, IDRISI or ERDAS load; "" when none.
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

    FormSub &f_;
    CommandList list_;
    bool lastRunFailed_ = false;
    CommandCall call_;  // the command being carried out
    bool redrawAgain_ = false;
    int running_ = 0;  // depth of the commands now running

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
