// The replay of a child window's command list and the walks that spread
// it into the parameter variables.
#include "display/window_executor.h"

#include "display/command_list.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/window_legend.h"
#include "display/window_loads.h"
#include "display/window_owner.h"

#include "core/error_reporter.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "core/tokenizer.h"

#include "commands/current_command.h"
#include "commands/split_params.h"
#include "commands/user_command.h"

#include <QCoreApplication>

#include <array>
#include <exception>
#include <stdexcept>

namespace {

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

}  // namespace

// ---------------------------------------------------------------------------
// Replay

void WindowExecutor::RedrawWindow() {
    if (list_.Replaying) {
        // Asked again while the list plays (a resize in between): play it
        // once more when this pass is over.
        redrawAgain_ = true;
        return;
    }
    // The replay runs as a command of the window does: it lets events run,
    // a command the user starts meanwhile is refused, and a window closed
    // meanwhile stays until it is done.
    const Hold hold(*this);
    const RunningCommand command(CommandName(FindCommand(CommandId::ViewRedraw)));
    try {
        legend_.LegendAreaInit();
        if (replayFromSnapshot()) return;
        for (int pass = 0; pass < 2; ++pass) {
            redrawAgain_ = false;
            owner_.InitWindow();
            legend_.LegendAreaInit();
            legend_.layout().EnableLegendMenu = false;
            if (list_.ListFunctions.isEmpty()) {
                picture_.Cls();
                TakeSnapshot();
                return;
            }
            replayList();
            if (!redrawAgain_) break;
        }
    } catch (const std::exception &e) {
        list_.Replaying = false;
        ErrorMessage(text(e), QStringLiteral("FormSub.RedrawWindow"));
    }
}

void WindowExecutor::replayList() {
    list_.Replaying = true;
    const QStringList items = list_.ListFunctions;
    const qint32 failuresBefore = DisplayFailures();
    bool complete = true;
    // Each item is handed on as a call; the command that was current before
    // the replay stays current.
    for (const QString &item : items) {
        QString name;
        QString itemParameters;
        if (!SplitCommandListItem(item, name, itemParameters)) {
            complete = false;
            break;
        }
        RunFunction(CommandCallOf(name, itemParameters));
        QCoreApplication::processEvents();
    }
    list_.Replaying = false;
    // A picture drawn with a failure (a file missing, an engine error) is
    // drawn afresh next time.
    if (complete && !redrawAgain_ && items == list_.ListFunctions && DisplayFailures() == failuresBefore)
        TakeSnapshot();
    else
        snapshot_.valid = false;
}

bool WindowExecutor::replayFromSnapshot() {
    if (!snapshotCoversPicture() || snapshot_.displayId != identity_.DisplayId || identity_.DisplayId <= 0)
        return false;
    // The list and the picture's size are those of the last complete replay
    // and the engine window still holds what it drew: the picture it left is
    // the picture a replay would draw again.
    picture_.Picture() = snapshot_.picture;
    picture_.Screen().fill(Qt::transparent);
    picture_.Canvas();
    picture_.update();
    ClearNotify();
    ClearStatusPanels();
    legend_.layout().EnableLegendMenu = false;
    // The parameter variables follow the list as a replay leaves them.
    for (const QString &item : std::as_const(list_.ListFunctions)) {
        QString name;
        QString itemParameters;
        if (!SplitCommandListItem(item, name, itemParameters)) break;
        GetOptionsParameters(CommandCallOf(name, itemParameters));
    }
    ImgX1 = snapshot_.imageWindow[0];
    ImgY1 = snapshot_.imageWindow[1];
    ImgX2 = snapshot_.imageWindow[2];
    ImgY2 = snapshot_.imageWindow[3];
    BmpX1 = snapshot_.bitmapWindow[0];
    BmpY1 = snapshot_.bitmapWindow[1];
    BmpX2 = snapshot_.bitmapWindow[2];
    BmpY2 = snapshot_.bitmapWindow[3];
    enableLegends(ListHoldsMap(list_.ListFunctions));
    return true;
}

// ---------------------------------------------------------------------------
// Queries of the command list

QString WindowExecutor::walkList(bool colourTable) {
    QString result;
    for (const QString &item : std::as_const(list_.ListFunctions)) {
        QString rest = item;
        const QString name = ParseString(rest, QStringLiteral("\t"));
        std::array<qint16, 4> window{};
        if (!colourTable)
            window = {wholeNumber16(ImgX1), wholeNumber16(ImgY1), wholeNumber16(ImgX2), wholeNumber16(ImgY2)};
        const CommandCall call = CommandCallOf(name, rest);
        GetOptionsParameters(call);
        // A load names the window's file; an image load also its colour
        // table (left empty by the split of an Idrisi image's load).
        const WindowLoad load = WindowLoadOf(call);
        if (!colourTable && load != WindowLoad::None)
            result = LoadedFileOf(call);
        else if (colourTable && load == WindowLoad::Image)
            result = ClrName;
        if (!colourTable) {
            ImgX1 = QString::number(window[0]);
            ImgY1 = QString::number(window[1]);
            ImgX2 = QString::number(window[2]);
            ImgY2 = QString::number(window[3]);
        }
    }
    return result;
}

// A failure is reported under the window's label and the routine's name,
// as every routine of a window reports ("FormSub.RunFunction",
// "FormSub.ZoomToPrevious"), whichever part of the window carries it out.
QString WindowExecutor::getWindowSubFilename() {
    try {
        return walkList(false);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.getWindowSubFilename"));
        return {};
    }
}

QString WindowExecutor::getWindowSubColorTable() {
    try {
        return walkList(true);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.getWindowSubColorTable"));
        return {};
    }
}
