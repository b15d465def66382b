#include "shell/program_links.h"

#include "batch/batch_line.h"
#include "batch/batch_menu.h"
#include "batch/batch_recording.h"
#include "batch/batch_store.h"
#include "batch/form_list.h"
#include "batch/request_mode.h"
#include "colour/editor_seams.h"
#include "colour/form_editor.h"
#include "colour/form_lut_change.h"
#include "colour/form_lut_editor.h"
#include "colour/lut_calibration.h"
#include "commands/browse_field.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/option_sets.h"
#include "commands/process_options.h"
#include "commands/project_state.h"
#include "commands/user_command.h"
#include "core/engine_notices.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/mvp5_calls.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "core/whole_file.h"
#include "dialogs/dialog_seams.h"
#include "display/command_list.h"
#include "display/form_sub.h"
#include "display/mvd_dll.h"
#include "shell/batch_links.h"
#include "shell/command_table.h"
#include "shell/menu_handlers.h"
#include "shell/side_programs.h"
#include "shell/startup.h"
#include "shell/status_progress.h"
#include "shell/toolbar_table.h"
#include "shell/user_waits.h"

#include "display/mvd5_calls.h"
#include "projects/header_engine.h"
#include "projects/header_export.h"
#include "projects/torva_runner.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QStatusBar>

using namespace veldra::commands;

namespace {

// The display engine's ParseStringForVariable, with its 40-character room.
QString displayVariable(const QString &equation, int32_t &position) {
    const auto call = MVD5(ParseStringForVariable);
    if (call == nullptr) {
        position = 0;
        return {};
    }
    char name[40] = {};
    call(LibraryBytes(equation).constData(), &position, name, sizeof name);
    return LibraryText(name, sizeof name);
}

}  // namespace

ProgramLinks::ProgramLinks()
    : requests_(std::make_shared<QPointer<RequestMode>>()), bindings_(std::make_unique<SeamScope>()) {}

ProgramLinks::~ProgramLinks() = default;

std::vector<StopTarget> ProgramStopTargets() {
    const auto drawingStops = [] {
        if (const auto cancel = MVD5(DisplayRunAwayCancel)) cancel();
    };
    const auto drawingStopWithdrawn = [] {
        if (const auto clear = MVD5(DisplayRunAwayClear)) clear();
    };
    const auto processStopWithdrawn = [] {
        if (const auto called = MVP5(ProcessRunAwayCalled)) called();
    };
    return {{.ask = drawingStops, .withdraw = drawingStopWithdrawn},
            {.ask = nullptr, .withdraw = processStopWithdrawn},
            {.ask = CancelTorvaRun, .withdraw = nullptr}};
}

void ProgramLinks::Connect(FormMain &form) {
    BindSeams(form);
    // The engine's holds wait as this program says, and say so on its
    // status line; what the engine has to say besides reaches the screen,
    // in the interface language.
    holdWaits_ = std::make_unique<ProgramHoldWaits>();
    engineNotices_ = std::make_unique<ProgramEngineNotices>();
    // The request mode polls from the main window; it waits while a command
    // runs, and while a dialog is open or a wait lasts until the user ends
    // it, no longer than its limit (naming what the user is asked for when
    // it refuses a request); a request's "File Exit" ends the program once
    // the request is answered, and none starts while the main window closes.
    const QPointer<FormMain> f(&form);
    RequestModeHost host;
    host.setCaption = [f](const QString &suffix) {
        if (f) f->setWindowTitle(QString::fromLatin1(kApplicationTitle) + suffix);
    };
    host.busyWith = BusyWithCommand;
    host.waitingOnUser = WaitingOnUser;
    host.exitProgram = [f] {
        if (f) f->ExitProgram();
    };
    host.closing = [f] { return f && f->ClosePending(); };
    *requests_ = new RequestMode(std::move(host), &form);

    InstallMenuHandlers(form);
    InstallBatchLinks(form);
}

namespace {

// The colour-table editors: their input box, the image header's
// calibration, the entry dialog and the colour dialog.
void BindColourEditorSeams(SeamScope &bind) {
    bind.bindProgramPart(
        colour::inputAsker,
        [](const QString &prompt, const QString &title, const QString &proposed) -> std::optional<QString> {
            bool ok = false;
            const QString answer =
                QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, proposed, &ok);
            if (!ok) return std::nullopt;
            return answer;
        });
    bind.bindProgramPart(colour::calibrationReader, [](const QString &image) -> std::optional<colour::Calibration> {
        ImageHeader header{};
        if (!LoadImageHeader(image, header, QStringLiteral("FormLutEditor.LoadImageCalibration"))) return std::nullopt;
        return colour::Calibration{header.Slope, header.Intercept};
    });
    bind.bindProgramPart(colour::lutChangeDialog, colour::ChangeLutEntry);
    bind.bindProgramPart(colour::colourChooser, [](qint32 colour, const QString &title) -> std::optional<qint32> {
        const QColor chosen =
            QColorDialog::getColor(QColor(colour::RedOf(colour), colour::GreenOf(colour), colour::BlueOf(colour)),
                                   QApplication::activeWindow(),
                                   title);
        if (!chosen.isValid()) return std::nullopt;
        return colour::ColourOf(chosen.red(), chosen.green(), chosen.blue());
    });
}

// The pickers of the parameter dialog's rows: the program's own, with the
// colour-table editor, the data range of a table's field and the list
// builder.
RowPickers ParameterRowPickers() {
    RowPickers pickers = ProgramRowPickers();
    // The browse button of a colour-table field opens the colour-table
    // editor modally.
    pickers.colourTableEditor = colour::EditColourTableModal;
    // The minimum and maximum rows take the range of the data field from
    // the display windows' table loader, which reports a missing table or
    // field itself.
    pickers.dataRange = [](const QString &table, const QString &field) {
        QStringList names;
        QList<float> values;
        qint32 count = 0;
        DataLoad(table, field, names, values, count);
        return std::optional<std::pair<float, float>>({DataValueMin, DataValueMax});
    };
    // The Browse button of a list-file row opens the list builder.
    pickers.listBuilder = [](const QString &listFile) {
        return ShowListBuilder(listFile, QApplication::activeWindow());
    };
    return pickers;
}

// Core: reports and file names are asked over the main window, its status
// panels show the core's texts, the text lookup's own failures are reported
// like any other, and a save never replaces a file that a display window
// shows.
void BindCoreSeams(SeamScope &bind, FormMain &form) {
    const QPointer<FormMain> f(&form);
    bind.bindProgramPart(messageSink, MessageBoxSink(&form));
    bind.bindProgramPart(fileChooser, FileDialogChooser(&form));
    bind.bindProgramPart(statusPanels, form.Panels());
    bind.bindProgramPart(languageFailureReporter, ReportLanguageFailureAsError);
    bind.bindProgramPart(filesWindowsShow, [f](const QStringList &kinds) {
        QStringList files;
        if (!f) return files;
        for (qint16 n = 1; n <= f->registry().SubWinCount; ++n)
            if (const FormSub *sub = f->registry().SubWinList(n))
                files += FilesOfCommandList(sub->commandList().ListFunctions, kinds);
        return files;
    });
}

}  // namespace

void ProgramLinks::BindSeams(FormMain &form) {
    // Every seam of the program that its declaration leaves empty, bound
    // here while the links live. The parts reach the window while it lives;
    // they answer nothing once it is gone.
    const QPointer<FormMain> f(&form);
    SeamScope &bind = *bindings_;

    BindCoreSeams(bind, form);

    // The shell: the request mode of these links starts or stops from the
    // preferences and sets the main window's caption.
    bind.bindProgramPart(communicationsInit, [requests = requests_] {
        if (*requests) (*requests)->CommunicationsInit();
    });
    // A record's handler runs with the main window it is handed.
    bind.bindProgramPart(handlerRunner, RunRecordHandler);
    // A record without a name of its own (Tools > Image Info, the toolbar's
    // Map) goes by its menu item's caption or its button's tooltip, in the
    // user's language.
    bind.bindProgramPart(recordCaption, [f](const CommandRecord &command) {
        if (!f || command.control == nullptr) return QString();
        const QString control = QString::fromLatin1(command.control);
        if (const QAction *item = f->MenuAction(control)) return item->text().remove(u'&');
        for (const MainToolButtonDef &row : MainToolButtons())
            if (control == QLatin1String(row.command))
                if (const QAction *button = f->ToolButtonAction(QString::fromLatin1(row.key))) return button->toolTip();
        return QString();
    });

    // The command layer: the table of commands, the batch runtime's reading
    // and recording of lines, the active display window's list spread into
    // the parameter variables (answering its file or its colour table),
    // the display engine's variable scanner for the image algebra, the
    // parameter dialog's help button and its rows' pickers.
    bind.bindProgramPart(commandTable, Commands());
    bind.bindProgramPart(batchCommandRecorder, BatchRecordCommand);
    bind.bindProgramPart(batchLastLineAppender, BatchAppendToLastLine);
    bind.bindProgramPart(batchLineAppender, [](const QString &line) { BatchAppendLine(line); });
    // The active display window's list walk; nothing without an active
    // display window.
    const auto spreadActive = [f](QString (WindowExecutor::*walk)()) {
        return [f, walk]() -> std::optional<QString> {
            if (!f) return std::nullopt;
            const qint16 n = f->getWindowCurrent();
            if (n <= 0) return std::nullopt;
            FormSub *sub = f->registry().SubWinList(n);
            return sub != nullptr ? (sub->executor().*walk)() : QString();
        };
    };
    bind.bindProgramPart(spreadActiveWindowFile, spreadActive(&WindowExecutor::getWindowSubFilename));
    bind.bindProgramPart(spreadActiveWindowColorTable, spreadActive(&WindowExecutor::getWindowSubColorTable));
    bind.bindProgramPart(variableParser, displayVariable);
    bind.bindProgramPart(optionsHelpHandler, [f](int) {
        if (f) OpenHelpFile(f->HelpFile());
    });
    bind.bindProgramPart(rowPickers, ParameterRowPickers());

    bind.bindProgramPart(stopTargets, ProgramStopTargets());

    // The display layer: the engine's progress bar lasts while it draws, so
    // the repaint after a drawing call leaves the status bar without it.
    bind.bindProgramPart(statusBarRefresher, [f] {
        if (!f) return;
        if (StatusProgress *progress = f->ProgressPanel()) progress->clear();
        f->statusBar()->repaint();
    });

    BindColourEditorSeams(bind);

    // The batch runtime: the program's dispatcher, its two libraries and its
    // text windows; the Batch menu's enabling when it opens.
    bind.bindProgramPart(
        Batchwrk, ProgramBatchSeams(form, [f](const CommandCall &call) { return f && f->RunMenuCommand(call); }));
    bind.bindProgramPart(batchMenuOpened, ProgramBatchMenu(form));

    // Projects: the header export opens its workbooks in the statistics
    // viewer; the TORVA runner shows the library's progress in the status
    // bar and opens the assisted step's settings through "File Open Text".
    bind.bindProgramPart(statisticsViewer, StartStatisticsViewer);
    bind.bindProgramPart(torvaHost,
                         {[f]() -> const Mvp5ProgressSink * {
                              StatusProgress *progress = f ? f->ProgressPanel() : nullptr;
                              return progress != nullptr ? progress->sink() : nullptr;
                          },
                          [f, openText = FindCommand(CommandId::FileOpenText)] {
                              if (f) f->RunHandler(CommandCall{.record = openText});
                          }});
}
