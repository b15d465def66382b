/*
 * Connects the batch runtime to the running program. ProgramBatchSeams fills a BatchSeams with
 * calls into the display and processing libraries and the main window. ProgramBatchMenu and
 * applyMenuItems turn a BatchMenuItems into enabled or disabled menu actions, and
 * InstallBatchLinks disables two items and reruns the Batch menu's command each time the menu
 * opens. The lambdas that hold the form keep a QPointer, so they do nothing once the form is gone.
 */
#include "shell/batch_links.h"

#include "commands/command_call.h"

#include "batch/batch_menu.h"
#include "batch/batch_play.h"
#include "batch/batch_seams.h"

#include "core/batch_state.h"
#include "core/mvp5_calls.h"
#include "core/running_command.h"
#include "display/mvd5_calls.h"
#include "shell/form_main.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

void enable(FormMain &form, std::initializer_list<const char *> items, const std::optional<bool> &state) {
    // An empty optional leaves those items as they are, so a BatchMenuItems changes only the
    // groups it sets; a name with no action is skipped.
    if (!state) return;
    for (const char *item : items)
        if (QAction *action = form.MenuAction(QString::fromLatin1(item))) action->setEnabled(*state);
}

void applyMenuItems(FormMain &form, const BatchMenuItems &items) {
    enable(form, {"MenuBatchRun"}, items.play);
    enable(form, {"MenuBatchNew", "MenuBatchEdit", "MenuBatchDebug"}, items.recordEditDebug);
    enable(form, {"MenuBatchClose"}, items.stop);
    enable(
        form,
        {"MenuBatchVariable", "MenuBatchIf", "MenuBatchFor", "MenuBatchLabel", "MenuBatchBuildList", "MenuBatchPause"},
        items.commands);
    enable(form, {"MenuBatchIfElse", "MenuBatchIfEnd"}, items.ifElseEnd);
    enable(form, {"MenuBatchForEnd"}, items.forEnd);
}

}  // namespace

BatchSeams ProgramBatchSeams(FormMain &form, std::function<bool(const CommandCall &call)> runMenuCommand) {
    BatchSeams seams;
    seams.runMenuCommand = std::move(runMenuCommand);
    seams.evaluate = [](QString &expression, float &result) {
        const auto call = MVD5(ExpressionStr);
        // Only the low 16 bits of the library's result count as the truth value, here and in the
        // two cancel checks; a missing export gives false.
        return call && (call(LibraryBytes(expression).constData(), &result) & 0xFFFF) != 0;
    };
    seams.displayCancelled = [] {
        const auto call = MVD5(DisplayRunAwayCalled);
        return call && (call() & 0xFFFF) != 0;
    };
    seams.processCancelled = [] {
        const auto call = MVP5(ProcessRunAwayCalled);
        return call && (call() & 0xFFFF) != 0;
    };
    seams.headerSave = [](const ImageHeader &header, const QString &fileName) {
        const auto call = MVP5(ProcessHeaderSave);
        // A missing export gives 0.
        return call ? int(call(&header, LibraryBytes(fileName).constData())) : 0;
    };
    seams.pendingError = [](QString &message, QString &routine) {
        const Mvp5Error error = Mvp5PendingError();
        message = error.message;
        routine = error.routine;
    };
    seams.openTextWindow = [window = QPointer<FormMain>(&form)](const CommandCall &call) {
        // The window runs the command that asked for it ("Batch Edit").
        if (window) window->OpenSub(call);
    };
    return seams;
}

std::function<void(const BatchMenuItems &)> ProgramBatchMenu(FormMain &form) {
    return [f = QPointer<FormMain>(&form)](const BatchMenuItems &items) {
        if (f) applyMenuItems(*f, items);
    };
}

void InstallBatchLinks(FormMain &form) {
    const QPointer<FormMain> f(&form);
    for (const char *never : {"MenuBatchVariableList", "MenuBatchForEach"})
        if (QAction *action = form.MenuAction(QString::fromLatin1(never))) action->setEnabled(false);
    // Without a Batch menu record, action or submenu no connection is made, and only the enabling
    // applied at install holds.
    const CommandRecord *batch = FindCommand(CommandId::BatchMenu);
    if (QAction *action = batch != nullptr ? form.MenuAction(QString::fromLatin1(batch->control)) : nullptr)
        if (QMenu *menu = action->menu())
            QObject::connect(menu, &QMenu::aboutToShow, &form, [f, batch] {
                // Stop stops whatever runs (the busy text names it), so
                // it is offered while a command runs, whatever the
                // batch state.
                const bool commandRuns = CommandRunning();
                // The flag is read before the Batch menu's handler runs and Stop is enabled after
                // it, so the handler's own enabling cannot leave Stop disabled while a command
                // runs.
                f->RunHandler(CommandCall{.record = batch});
                if (commandRuns) enable(*f, {FindCommand(CommandId::BatchStop)->control}, true);
            });
    // Applies the current enabling once at install, before the menu is first opened.
    applyMenuItems(form, BatchMenuEnabling());
}
