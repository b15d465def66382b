/*
 * Builds the main window's seams as lambdas over the command layer's globals (CurrentFunction,
 * CurrentParameters, ParamsPreloaded, ProjectOpen). Menu commands reach the window itself through
 * a shared slot that Connect fills later. Seams() can therefore be called before the window
 * exists; until Connect runs, the slot is null and handler requests are dropped. Connect stores
 * the window, then installs three things: the batch input loader that reads preloaded parameters,
 * the display engine's variable scanner, and the menu handlers.
 */
#include "commands/program_links.h"

#include "app/program_libraries.h"
#include "batch/run_menu_command.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/menu_handlers.h"
#include "commands/option_sets.h"
#include "commands/process_options.h"
#include "commands/project_state.h"

#include "mvd5.h"

using namespace veldra::commands;

namespace {

// The display engine's ParseStringForVariable, with its 40-character room.
QString displayVariable(const QString &equation, int32_t &position) {
    // The entry point is looked up by name on every call. If the display library lacks it,
    // position is reset to 0 and the result is empty.
    auto call =
        reinterpret_cast<decltype(&::ParseStringForVariable)>(DisplayLibrary().Resolve("ParseStringForVariable"));
    if (call == nullptr) {
        position = 0;
        return {};
    }
    char name[40] = {};
    const QByteArray text = equation.toLocal8Bit();
    call(text.constData(), &position, name, sizeof name);
    return QString::fromLocal8Bit(name);
}

}  // namespace

void BindPreloadedInput() {
    // Only when parameters are preloaded, the first n comma-separated fields of CurrentParameters
    // are assigned to the slots in order, and the text is rebuilt from what each slot then holds.
    // For example, "a, 5 ,x,y" with n=2 fills the slots from "a" and "5" and returns "a,5,x,y". A
    // field that fails to assign is not reported.
    setBatchInputLoader([](int n, const ParamSlots &values) -> QString {
        if (!ParamsPreloaded) return {};
        QString rest = CurrentParameters;
        QString text;
        for (int i = 0; i < n && i < int(values.size()); ++i) {
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            const QString field = (comma < 0 ? rest : rest.left(comma)).trimmed();
            rest = comma < 0 ? QString() : rest.mid(comma + 1);
            QString error;
            assignFromField(values[std::size_t(i)], field, &error);
            if (i > 0) text += QLatin1Char(',');
            text += paramText(values[std::size_t(i)]);
        }
        // Fields past the n consumed are passed on unchanged after the rebuilt ones.
        if (n > 0 && !rest.trimmed().isEmpty()) text += QLatin1Char(',') + rest.trimmed();
        return text;
    });
}

// The slot is shared so that lambdas copied out of Seams() see the window that Connect stores
// afterwards.
ProgramLinks::ProgramLinks() : form_(std::make_shared<FormMain *>(nullptr)) {}

FormMain::Seams ProgramLinks::Seams() const {
    FormMain::Seams seams;
    auto form = form_;
    seams.SelectOptions = [](const QString &name) { return ::SelectOptions(name); };
    seams.RunMenuCommand = [form](const QString &name) {
        return RunMenuCommand(name, [form](const QString &handler) {
            if (*form) (*form)->RunMenuHandler(handler);
        });
    };
    // A recorded menu command carries no parameters.
    seams.BatchRecordCommand = [](const QString &name) { recordBatchCommand(name, 0, dummySlots()); };
    seams.SetCurrentCommand = [](const QString &function, const QString &parameters) {
        CurrentFunction = function;
        CurrentParameters = parameters;
    };
    seams.SetParamsPreloaded = [](bool preloaded) { ParamsPreloaded = preloaded; };
    seams.CurrentCommandCaption = [] { return CurrentFunction + QLatin1Char(',') + CurrentParameters; };
    seams.ProjectOpen = [] { return ProjectOpen; };
    return seams;
}

void ProgramLinks::Connect(FormMain &form) {
    *form_ = &form;
    BindPreloadedInput();
    setVariableParser(displayVariable);
    InstallMenuHandlers(form);
}
