#include "shell/program_links.h"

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
#include "commands/option_sets.h"
#include "commands/process_options.h"
#include "commands/project_state.h"
#include "display/form_sub.h"
#include "display/mvd_dll.h"
#include "shell/batch_links.h"
#include "shell/command_table.h"
#include "shell/menu_handlers.h"
#include "shell/startup.h"
#include "shell/status_progress.h"

#include "display/mvd5_calls.h"
#include "projects/header_engine.h"
#include "projects/torva_runner.h"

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
    : form_(std::make_shared<QPointer<FormMain>>()), requests_(std::make_shared<QPointer<RequestMode>>()) {}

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
    seams.ProjectOpen = [] { return ProjectOpen; };
    seams.CommunicationsInit = [requests = requests_](FormMain &window) {
        if (*requests)
            (*requests)->CommunicationsInit();
        else
            window.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    };
    seams.WindowFilename = [form](qint16 n) {
        FormSub *sub = *form ? (*form)->registry().SubWinList(n) : nullptr;
        return sub != nullptr ? sub->getWindowSubFilename() : QString();
    };
    // The "ColorTable" button over a display window: the editor reads that
    // window's image and colour table itself.
    seams.ShowLUTeditor = [](qint16) { colour::MenuToolsEditLUT(); };
    return seams;
}

void ProgramLinks::Connect(FormMain &form) {
    *form_ = &form;
    // The program's bindings reach the window while it lives; they answer
    // nothing once it is gone.
    const QPointer<FormMain> f(&form);
    variableParser.bind(displayVariable);
    // The engine's progress bar lasts while it draws: the repaint after a
    // drawing call leaves the status bar without it.
    statusBarRefresher.bind([main = QPointer<FormMain>(&form)] {
        if (!main) return;
        if (StatusProgress *progress = main->ProgressPanel()) progress->clear();
        main->statusBar()->repaint();
    });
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
    // The calibrated colour-table editor: the image header's calibration
    // and the colour dialog.
    if (!colour::calibrationReader)
        colour::calibrationReader.bind([](const QString &image) -> std::optional<colour::Calibration> {
            ImageHeader header{};
            if (!LoadImageHeader(image, header, QStringLiteral("FormLutEditor.LoadImageCalibration")))
                return std::nullopt;
            return colour::Calibration{header.Slope, header.Intercept};
        });
    if (!colour::lutChangeDialog) colour::lutChangeDialog.bind(colour::ChangeLutEntry);
    if (!colour::colourChooser)
        colour::colourChooser.bind([](qint32 colour, const QString &title) -> std::optional<qint32> {
            const QColor chosen =
                QColorDialog::getColor(QColor(colour::RedOf(colour), colour::GreenOf(colour), colour::BlueOf(colour)),
                                       QApplication::activeWindow(),
                                       title);
            if (!chosen.isValid()) return std::nullopt;
            return colour::ColourOf(chosen.red(), chosen.green(), chosen.blue());
        });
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
    // The request mode polls from the main window; it waits while a dialog
    // is open or a command runs, and a request's "File Exit" ends the
    // program once the request is answered.
    RequestModeHost host;
    host.setCaption = [f](const QString &suffix) {
        if (f) f->setWindowTitle(QString::fromLatin1(kApplicationTitle) + suffix);
    };
    host.busy = [f] { return QApplication::activeModalWidget() != nullptr || (f && f->CommandRunning()); };
    host.exitProgram = [f] {
        if (f) f->ExitProgram();
    };
    *requests_ = new RequestMode(std::move(host), &form);

    // The Browse button of a list-file row opens the list builder.
    if (!rowPickers->listBuilder)
        rowPickers->listBuilder = [](const QString &listFile) {
            return ShowListBuilder(listFile, QApplication::activeWindow());
        };
    InstallCommandTable();
    MenuHandlerSeams handlerSeams;
    handlerSeams.communicationsInit = [requests = requests_](FormMain &) {
        if (*requests) (*requests)->CommunicationsInit();
    };
    InstallMenuHandlers(form, std::move(handlerSeams));
    // The Batch menu's enabling, the play loop and the batch runtime's seams.
    InstallBatchLinks(form, [f](const QString &name) { return f && RunMenuCommand(*f, name); });
}
