#include "display/window_executor.h"

#include "display/command_list.h"
#include "display/form_sub_host.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/picture_box.h"
#include "display/project_hook.h"
#include "display/run_step.h"
#include "display/window_legend.h"
#include "display/window_owner.h"

#include "commands/option_sets.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"

#include "commands/current_command.h"
#include "commands/running_call.h"
#include "commands/split_params.h"

#include <QCoreApplication>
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
        if (!standIn(window_, call)) {
            lastRunFailed_ = true;
            ErrorMessage(GetText(kTextUnknownFunction), routine);
        }
        buttonBarUpdate();
        return;
    }
    // A replay due from a resize waits until the command is done, and a
    // closing keeps the window until then.
    const Hold hold(*this);
    const ::RunningCall command(call, call.name());
    const QScopedValueRollback<CommandCall> running(call_, call);
    // An open project is offered the command only when the command was
    // given to it: a project opened meanwhile (the command let events run)
    // is not offered a command given before it.
    const QScopedValueRollback<const ProjectWindowHook *> project(projectAtStart_,
                                                                  ProjectOpen ? *projectWindowHook : nullptr);
    // What the kept picture was worth before this command, for a command
    // that redraws the window itself (KeepSnapshotForRedraw).
    const QScopedValueRollback<bool> keptBefore(snapshotBeforeRun_, snapshot_.valid);
    try {
        legend_.layout().ClassifyFromLegend = false;
        const bool clearCoords = list_.Replaying && DrawCoords.isEmpty();
        // A command without a record has no parameters to split; it is
        // reported below.
        if (call.record != nullptr) GetOptionsParameters(call);
        if (list_.Replaying) takeItemImageWindow(call);
        // Whether the picture is what a replay of the list would draw: a
        // command run on top of it then leaves what a replay of the longer
        // list would draw. Until the command says otherwise it changes the
        // picture: the kept one no longer stands for the list.
        const WindowRun run = call.record != nullptr ? call.record->window : nullptr;
        const bool covered = !list_.Replaying && snapshotCoversPicture();
        if (!list_.Replaying) snapshot_.valid = false;
        if (run == nullptr) {
            // Reported, and not kept: a replay would report it every time.
            lastRunFailed_ = true;
            ErrorMessage(GetText(kTextUnknownFunction), routine);
            runEnd(CommandCall(), clearCoords);
            snapshot_.valid = covered;
            return;
        }
        const qint32 failuresBefore = DisplayFailures();
        if (run(window_) == RunStep::Stop) return;
        const bool clean = DisplayFailures() == failuresBefore;
        if (runEnd(call, clearCoords) && covered && clean) TakeSnapshot();
    } catch (const std::exception &e) {
        lastRunFailed_ = true;
        picture_.unsetCursor();
        ErrorMessage(text(e), routine);
    }
}

WindowExecutor::Hold::Hold(WindowExecutor &executor) : executor_(executor) { ++executor_.running_; }

WindowExecutor::Hold::~Hold() {
    if (--executor_.running_ == 0) executor_.owner_.CommandsDone();
}

void WindowExecutor::KeepSnapshotForRedraw() {
    if (!list_.Replaying) snapshot_.valid = snapshotBeforeRun_;
}

void WindowExecutor::TakeSnapshot() {
    snapshot_.list = list_.ListFunctions;
    snapshot_.size = picture_.Picture().size();
    snapshot_.legendWidth = legend_.layout().LegendWidth;
    snapshot_.displayId = identity_.DisplayId;
    snapshot_.picture = picture_.Picture();  // shared; the next drawing copies
    snapshot_.imageWindow = {ImgX1, ImgY1, ImgX2, ImgY2};
    snapshot_.bitmapWindow = {BmpX1, BmpY1, BmpX2, BmpY2};
    snapshot_.valid = true;
}

bool WindowExecutor::snapshotCoversPicture() const {
    return snapshot_.valid && snapshot_.list == list_.ListFunctions && snapshot_.size == picture_.Picture().size() &&
           snapshot_.legendWidth == legend_.layout().LegendWidth;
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
            if (ProjectWindowHook *project = *projectWindowHook; project != nullptr && project == projectAtStart_)
                project->LabelBox(call);
    }
    enableLegends(ListHoldsMap(list_.ListFunctions));
    // A command handed to the window is over; an item of a replay is no
    // current command, and the one that was current stays so.
    if (!list_.Replaying) EndCurrentCommand();
    if (clearCoords) DrawCoords.clear();
    buttonBarUpdate();
    return stored;
}

void WindowExecutor::enableLegends(bool flag) {
    try {
        if (host_ != nullptr) host_->SetDrawLegendEnabled(flag);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.EnableLegends"));
    }
}

void WindowExecutor::buttonBarUpdate() {
    if (host_ != nullptr) host_->ButtonBarUpdate(identity_.SubWinType);
}
