#include "shell/program_links.h"

#include "colour/editor_seams.h"
#include "colour/form_editor.h"
#include "commands/browse_field.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "commands/process_options.h"
#include "commands/project_state.h"
#include "display/form_sub.h"
#include "display/mvd_dll.h"
#include "shell/batch_links.h"
#include "shell/command_table.h"
#include "shell/menu_handlers.h"
#include "shell/status_progress.h"

#include "display/mvd5_calls.h"
#include "projects/torva_runner.h"

#include <QApplication>
#include <QInputDialog>
#include <QStatusBar>

using namespace veldra::commands;

namespace {

// The display engine's ParseStringForVariable, with its 40-character room.
QString displayVariable(const QString &equation, int32_t &position) {
    const auto call = MVD5_IF_BOUND(ParseStringForVariable);
    if (call == nullptr) {
        position = 0;
        return {};
    }
    char name[40] = {};
    call(Mvd5Bytes(equation).constData(), &position, name, sizeof name);
    return Mvd5Text(name, sizeof name);
}

}  // namespace

ProgramLinks::ProgramLinks() : form_(std::make_shared<QPointer<FormMain>>()) {}

FormMain::Seams ProgramLinks::Seams() const {
    // The dispatcher and the current command of the command layer; they
    // reach the window given to Connect once it is bound.
    FormMain::Seams seams;
    auto form = form_;
    seams.SelectOptions = [](const QString &name) { return ::SelectOptions(name); };
    seams.RunMenuCommand = [form](const QString &name) { return *form && RunMenuCommand(**form, name); };
    seams.BatchRecordCommand = [](const QString &name) { recordBatchCommand(name, 0, dummySlots()); };
    seams.SetCurrentCommand = [](const QString &function, const QString &parameters) {
        CurrentFunction = function;
        CurrentParameters = parameters;
    };
    seams.SetParamsPreloaded = [](bool preloaded) { ParamsPreloaded = preloaded; };
    seams.CurrentCommandCaption = [] { return CurrentFunction + QLatin1Char(',') + CurrentParameters; };
    seams.ProjectOpen = [] { return ProjectOpen; };
    seams.WindowFilename = [form](qint16 n) {
        FormSub *sub = *form ? (*form)->registry().SubWinList(n) : nullptr;
        return sub != nullptr ? sub->getWindowSubFilename() : QString();
    };
    return seams;
}

void ProgramLinks::Connect(FormMain &form) {
    *form_ = &form;
    variableParser.bind(displayVariable);
    // The engine's progress bar lasts while it draws: the repaint after a
    // drawing call leaves the status bar without it.
    statusBarRefresher.bind([main = QPointer<FormMain>(&form)] {
        if (!main) return;
        if (StatusProgress *progress = main->ProgressPanel()) progress->clear();
        main->statusBar()->repaint();
    });
    // The program's bindings reach the window while it lives; they answer
    // nothing once it is gone.
    const QPointer<FormMain> f(&form);
    // The TORVA runner shows the library's progress in the status bar and
    // opens the assisted step's settings through "File Open Text".
    torvaHost.bind({[f]() -> const Mvp5ProgressSink * {
                        StatusProgress *progress = f ? f->ProgressPanel() : nullptr;
                        return progress != nullptr ? progress->sink() : nullptr;
                    },
                    [f] {
                        if (f) f->RunMenuHandler(QStringLiteral("MenuFileOpenText"));
                    }});
    activeWindowFilename.bind([f]() -> std::optional<QString> {
        if (!f) return std::nullopt;
        const qint16 n = f->getWindowCurrent();
        if (n <= 0) return std::nullopt;
        FormSub *sub = f->registry().SubWinList(n);
        return sub != nullptr ? sub->getWindowSubFilename() : QString();
    });
    activeWindowColorTable.bind([f]() -> std::optional<QString> {
        if (!f) return std::nullopt;
        const qint16 n = f->getWindowCurrent();
        if (n <= 0) return std::nullopt;
        FormSub *sub = f->registry().SubWinList(n);
        return sub != nullptr ? sub->getWindowSubColorTable() : QString();
    });
    // The colour-table editor: its input box, and the browse button of a
    // colour-table field opens it modally.
    if (!colour::inputAsker)
        colour::inputAsker.bind(
            [](const QString &prompt, const QString &title, const QString &proposed) -> std::optional<QString> {
                bool ok = false;
                const QString answer = QInputDialog::getText(
                    QApplication::activeWindow(), title, prompt, QLineEdit::Normal, proposed, &ok);
                if (!ok) return std::nullopt;
                return answer;
            });
    if (!rowPickers->colourTableEditor) rowPickers->colourTableEditor = colour::EditColourTableModal;
    // The minimum and maximum rows of the parameter dialog take the range of
    // the data field from the display windows' table loader, which reports a
    // missing table or field itself.
    if (!rowPickers->dataRange)
        rowPickers->dataRange = [](const QString &table, const QString &field) {
            QStringList names;
            QList<float> values;
            qint32 count = 0;
            DataLoad(table, field, names, values, count);
            return std::optional<std::pair<float, float>>({DataValueMin, DataValueMax});
        };
    InstallCommandTable();
    InstallMenuHandlers(form);
    // The Batch menu's enabling, the play loop and the batch runtime's seams.
    InstallBatchLinks(form, [f](const QString &name) { return f && RunMenuCommand(*f, name); });
}
