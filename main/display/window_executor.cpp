#include "display/window_executor.h"

#include "display/command_list.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/project_hook.h"
#include "display/window_commands.h"

#include "commands/option_sets.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"

#include "commands/current_command.h"
#include "commands/split_params.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <exception>

namespace {

constexpr qint16 kTextUnknownFunction = 8666;

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

}  // namespace

void WindowExecutor::LabelBox(const CommandCall &call) {
    lastRunFailed_ = false;
    // The command failed when it reported a failure while it ran, or when it
    // left the engine's failure flag set that was clear before it.
    bool flaggedBefore = false;
    try {
        flaggedBefore = MVD5(mvdErrorOK)() == 0;
    } catch (const MissingExport &) {}
    const qint32 failuresBefore = DisplayFailures();
    RunFunction(call);
    if (DisplayFailures() != failuresBefore) lastRunFailed_ = true;
    try {
        if (MVD5(mvdErrorOK)() == 0) {
            if (!flaggedBefore) lastRunFailed_ = true;
            DisplayError();
        }
    } catch (const MissingExport &) {
        // Without the display engine there is no engine error to report.
    }
}

void WindowExecutor::RunFunction(const CommandCall &call) {
    const QString routine = QStringLiteral("FormSub.RunFunction");
    if (standIn) {
        if (!standIn(f_, call)) {
            lastRunFailed_ = true;
            ErrorMessage(GetText(kTextUnknownFunction), routine);
        }
        if (f_.host() != nullptr) f_.host()->ButtonBarUpdate(f_.SubWinType());
        return;
    }
    // A replay due from a resize waits until the command is done.
    ++running_;
    const QScopedValueRollback<CommandCall> running(call_, call);
    const auto done = qScopeGuard([this] {
        if (--running_ == 0) f_.CommandsDone();
    });
    try {
        f_.legendLayout().ClassifyFromLegend = false;
        const bool clearCoords = list_.Replaying && DrawCoords.isEmpty();
        // A command without a record has no parameters to split; it is
        // reported below.
        if (call.record != nullptr) GetOptionsParameters(call);
        if (list_.Replaying) takeItemImageWindow(call);
        // Whether the picture is what a replay of the list would draw: a
        // command run on top of it then leaves what a replay of the longer
        // list would draw. Redraw and Undo replay themselves.
        const WindowRun run = call.record != nullptr ? call.record->window : nullptr;
        const bool redraws = run == window_commands::viewRedraw || run == window_commands::editUndo;
        const bool covered = !list_.Replaying && !redraws && snapshotCoversPicture();
        if (!list_.Replaying && !redraws) snapshot_.valid = false;
        if (run == nullptr) {
            // Reported, and not kept: a replay would report it every time.
            lastRunFailed_ = true;
            ErrorMessage(GetText(kTextUnknownFunction), routine);
            runEnd(CommandCall(), clearCoords);
            snapshot_.valid = covered;
            return;
        }
        const qint32 failuresBefore = DisplayFailures();
        if (run(f_) == RunStep::Stop) return;
        const bool clean = DisplayFailures() == failuresBefore;
        if (runEnd(call, clearCoords) && covered && clean) TakeSnapshot();
    } catch (const std::exception &e) {
        lastRunFailed_ = true;
        f_.MapBox()->unsetCursor();
        ErrorMessage(text(e), routine);
    }
}

void WindowExecutor::takeItemImageWindow(const CommandCall &call) {
    // A replayed load draws in the image window of its own item (an empty
    // field asks for the whole image), not in the one that the last load or
    // zoom of some other window left in the shared variables.
    const int first = call.record && call.record->fields ? veldra::commands::imageWindowField(*call.record->fields) : 0;
    if (first <= 0) return;
    QString *const window[] = {&ImgX1, &ImgY1, &ImgX2, &ImgY2};
    for (int k = 0; k < 4; ++k) {
        const QString field = veldra::commands::optionValueOf(call.parameters, first + k).trimmed();
        *window[k] = field.isEmpty() ? QStringLiteral("0") : field;
    }
}

bool WindowExecutor::runEnd(const CommandCall &call, bool clearCoords) {
    QCoreApplication::processEvents();
    bool stored = false;
    const QString name = call.name();
    if (!name.isEmpty() && IsListedCommand(name) && !list_.Replaying) {
        list_.ListFunctions.append(CommandListItem(name, call.parameters));
        stored = true;
        if (ProjectOpen)
            if (ProjectWindowHook *project = *projectWindowHook) project->LabelBox(call);
    }
    f_.EnableLegends(ListHoldsMap(list_.ListFunctions));
    // A command handed to the window is over; an item of a replay is no
    // current command, and the one that was current stays so.
    if (!list_.Replaying) EndCurrentCommand();
    if (clearCoords) DrawCoords.clear();
    if (f_.host() != nullptr) f_.host()->ButtonBarUpdate(f_.SubWinType());
    return stored;
}
