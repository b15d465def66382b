#include "shell/menu_handlers.h"

#include "batch/batch_header.h"
#include "batch/request_mode.h"
#include "colour/form_lut_editor.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/menu_enabling.h"
#include "commands/option_sets.h"
#include "commands/process_options.h"
#include "commands/project_state.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/settings_store.h"
#include "display/form_image_info.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "projects/form_header.h"
#include "projects/form_process.h"
#include "projects/form_project.h"
#include "projects/header_export.h"
#include "projects/project_file.h"
#include "projects/torva_runner.h"
#include "shell/check_memory.h"
#include "shell/form_about.h"
#include "shell/form_main.h"
#include "shell/form_preferences.h"
#include "shell/form_toolbars.h"
#include "shell/language_captions.h"
#include "shell/side_programs.h"
#include "shell/startup.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>

#include <array>
#include <exception>
#include <stdexcept>

using namespace veldra::commands;

namespace {

constexpr qint16 kTextNoWindow = 8599;        // "No window to use."
constexpr qint16 kTextNoWindowToSave = 8602;  // "No window to save!"
constexpr qint16 kTextMapExists = 8605;       // "Map already exists!"
constexpr qint16 kTextImportComplete = 8287;  // "Import Complete"
constexpr qint16 kTextImportTitle = 3671;     // "Process Import ORB Luts"

// The main window a handler runs with.
struct HandlerContext {
    QPointer<FormMain> form;
};

const HandlerContext *running = nullptr;

FormMain &mainWindow() { return *running->form; }

// Runs a handler with its main window.
void runWith(const HandlerContext &context, CommandHandler handler, const CommandCall &call) {
    if (!context.form) return;
    const QScopedValueRollback<const HandlerContext *> scope(running, &context);
    handler(call);
}

// ---------------------------------------------------------------------------
// Building blocks

QMdiSubWindow *activeChild(FormMain &form) {
    QMdiSubWindow *child = form.mdiArea()->activeSubWindow();
    return child ? child : form.mdiArea()->currentSubWindow();
}

// The window guard: text `guard` (8599 as a rule) when no display window
// exists.
bool windowGuard(qint16 guard = kTextNoWindow) {
    if (mainWindow().ExistFormSub()) return true;
    ErrorMessage(GetText(guard));
    return false;
}

// Hands the command to the active child window: a display window runs it,
// the project window's command channel acts on it.
void writeCommand(const CommandCall &call) {
    QMdiSubWindow *child = activeChild(mainWindow());
    if (auto *sub = qobject_cast<FormSub *>(child)) {
        sub->LabelBox(call);
        return;
    }
    if (auto *project = qobject_cast<FormProject *>(child)) project->LabelBox(call);
}

// The call of a command that takes no parameters.
CommandCall callWithoutParameters(const CommandRecord &command) {
    return {.record = &command, .parameters = QString()};
}

// Closes every display window, the active one first, until none is left or
// a pass closes nothing (a window refused, e.g. an unsaved text). Nothing
// closed here is recorded.
void closeAllDisplayWindows(FormMain &form) {
    const QScopedValueRollback<qint16> idle(BatchMode, kBatchIdle);
    while (form.ExistFormSub()) {
        const qint16 before = form.registry().SubWinCount;
        QMdiSubWindow *child = qobject_cast<FormSub *>(activeChild(form));
        if (child == nullptr) child = form.registry().SubWinList(before);
        if (child == nullptr) break;
        child->close();
        if (form.registry().SubWinCount >= before) break;
    }
}

// The grid side of a "File Open Project" value: the number at its start,
// rounded; outside 1 to 36 it is 1.
qint16 gridSide(const QString &value) {
    const double side = roundHalfEven(leadingNumber(value));
    return side < 1 || side > 36 ? qint16(1) : static_cast<qint16>(side);
}

// Starts a project window after closing the open project and every display
// window.
void startProject(const ProjectRequest &request, const CommandCall &call) {
    FormMain &form = mainWindow();
    // The open project stays when its question was backed out of.
    if (!CloseProject()) return;
    closeAllDisplayWindows(form);
    CurrentFunction = call.name();
    FormProject::Load(form, request);
}

QString activeType(FormMain &form) {
    QMdiSubWindow *child = activeChild(form);
    if (auto *sub = qobject_cast<FormSub *>(child)) return sub->SubWinType();
    return child ? child->property("SubWinType").toString() : QString();
}

// The type guard of the pan steps and typed zooms: the active child window
// shows an image, an IDRISI or ERDAS image or a bitmap.
bool zoomableActive() {
    const QString type = activeType(mainWindow());
    return type == QLatin1String("Image") || type == QLatin1String("Idrisi") || type == QLatin1String("Erdas") ||
           type == QLatin1String("Bitmap");
}

// The plain pointer in the active display window.
void resetActiveMouseMode() {
    if (auto *sub = qobject_cast<FormSub *>(activeChild(mainWindow()))) sub->mouse().ResetMouseMode();
}

// The display engine's OptionConvertColors on LutName, PalName and ClrName,
// which it may change in place. On failure: false with the engine's message
// and routine.
bool convertColours(QString &message, QString &routine) {
    const auto convert = MVD5(OptionConvertColors);
    const auto getError = MVD5(mvdGetError);
    if (convert == nullptr) {
        message = QStringLiteral("OptionConvertColors is not available");
        routine = QStringLiteral("FormMain.MenuProcessImportOrbLuts_Click");
        return false;
    }
    const QByteArray l = LibraryBytes(LutName), p = LibraryBytes(PalName), t = LibraryBytes(ClrName);
    if (convert(l.constData(), p.constData(), t.constData()) == 1) return true;
    std::array<char, MVD5_TEXT_SIZE> m{};
    std::array<char, MVD5_TEXT_SIZE> r{};
    if (getError) getError(m.data(), m.size(), r.data(), r.size());
    message = DisplayLibraryMessage(LibraryText(m.data(), m.size()));
    routine = LibraryText(r.data(), r.size());
    return false;
}

// ---------------------------------------------------------------------------
// Parent menus

WindowState windowStateOf(FormMain &form) {
    WindowState state;
    state.existFormSub = form.ExistFormSub();
    state.projectOpen = ProjectOpen;
    QMdiSubWindow *child = activeChild(form);
    if (auto *sub = qobject_cast<FormSub *>(child)) {
        state.activeName = QStringLiteral("FormSub");
        state.activeType = sub->SubWinType();
    } else if (child != nullptr) {
        state.activeName = child->objectName();
        state.activeType = child->property("SubWinType").toString();
    }
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData()) {
        state.clipboardText = data->hasText();
        state.clipboardBitmap = data->hasImage();
    }
    return state;
}

void applyStates(FormMain &form, const MenuAssignments &list) {
    for (const auto &[item, enabled] : list)
        if (QAction *action = form.MenuAction(item)) action->setEnabled(enabled);
}

void parentMenu(MenuAssignments (*rules)(const WindowState &), const char *routine) {
    try {
        applyStates(mainWindow(), rules(windowStateOf(mainWindow())));
    } catch (const std::exception &e) {
        if (*routine == '\0')
            ErrorMessage(QString::fromUtf8(e.what()));
        else
            ErrorMessage(QString::fromUtf8(e.what()), QString::fromLatin1(routine));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Handlers that several commands share

namespace handlers {

void newWindow(const CommandCall &call) {
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) mainWindow().OpenSub(*gathered);
}

void windowCommand(const CommandCall &call) {
    if (!windowGuard()) return;
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) writeCommand(*gathered);
}

void windowSaveCommand(const CommandCall &call) {
    if (!windowGuard(kTextNoWindowToSave)) return;
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) writeCommand(*gathered);
}

void windowCommandEvents(const CommandCall &call) {
    if (!windowGuard()) return;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    QCoreApplication::processEvents();
    writeCommand(*gathered);
}

void windowTool(const CommandCall &call) {
    if (!windowGuard()) return;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    resetActiveMouseMode();
    writeCommand(*gathered);
}

void mapDrawing(const CommandCall &call) {
    if (!windowGuard()) return;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    // An existing map (an empty name counts as one) is only drawn into
    // when the points are to be appended.
    if (FileExistsOrEmpty(MapName) && MapAppend.toUpper() != QLatin1String("Y")) {
        ErrorMessage(GetText(kTextMapExists));
        return;
    }
    writeCommand(*gathered);
}

void panStep(const CommandCall &call) {
    if (!mainWindow().ExistFormSub() || !zoomableActive()) return;
    CurrentFunction = call.name();
    writeCommand(callWithoutParameters(*call.record));
}

void runProcess(const CommandCall &call) {
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) RunProcessWindow(&mainWindow(), *gathered);
}

void runStatistics(const CommandCall &call) {
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    // The viewer opens the table only when the run wrote it: after a failed
    // or cancelled run it would open an old table, or make a new empty one.
    if (RunProcessWindow(&mainWindow(), *gathered)) LoadStatistics();
}

// ---------------------------------------------------------------------------
// Handlers of one command each

void fileNewBitmap(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    CurrentFunction = call.name();
    mainWindow().OpenSub(callWithoutParameters(*call.record));
}

void fileNewText(const CommandCall &call) {
    if (BatchMode == kBatchRecording) recordBatchCommand(call.name(), 0, dummySlots());
    CurrentFunction = call.name();
    mainWindow().OpenSub(callWithoutParameters(*call.record));
}

void fileClose(const CommandCall &call) {
    if (!windowGuard() || !SelectOptions(call)) return;
    try {
        if (FormProject *project = FormProject::Current()) {
            CurrentFunction = call.name();
            CurrentParameters.clear();
            // With one of its display windows active the project closes that
            // window; otherwise the whole project closes.
            if (qobject_cast<FormSub *>(activeChild(mainWindow())) != nullptr)
                project->LabelBox(callWithoutParameters(*call.record));
            else
                CloseProject();
            return;
        }
        if (QMdiSubWindow *child = activeChild(mainWindow())) child->close();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuFileClose"));
    }
}

void fileCloseAll(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    FormMain &form = mainWindow();
    // Nothing closed here is recorded: the batch state is idle while the
    // windows close, and back as it was afterwards, also after a failure.
    const QScopedValueRollback<qint16> idle(BatchMode, kBatchIdle);
    try {
        // The project with its windows first, then the active window until
        // none is left; nothing closes when the project stays.
        if (!CloseProject()) return;
        closeAllDisplayWindows(form);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuFileCloseAll"));
    }
}

void fileSaveProject(const CommandCall &call) {
    if (!windowGuard()) return;
    FormProject *project = FormProject::Current();
    if (project == nullptr) return;
    // The project window saves, whichever child window is active.
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) project->LabelBox(*gathered);
}

void fileNewProject(const CommandCall &call) {
    // Its option set only records the command while a batch is recorded.
    if (!SelectOptions(call)) return;
    CurrentParameters.clear();
    startProject(ProjectRequest{}, call);
}

void fileOpenProject(const CommandCall &call) {
    // The open project is saved under PrjName: a file refused below must not
    // become its name.
    const QString openProject = PrjName;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    // The request is read from the gathered call: closing a changed project
    // first may save it and so change the current command.
    ProjectRequest request;
    request.open = true;
    request.file = optionValueOf(gathered->parameters, 1);
    request.across = gridSide(optionValueOf(gathered->parameters, 2));
    request.down = gridSide(optionValueOf(gathered->parameters, 3));
    // A file that is no project leaves the open project and windows alone.
    if (!ProjectFileCheck(request.file)) {
        PrjName = openProject;
        return;
    }
    startProject(request, call);
}

void windowAdd(const CommandCall &call) {
    if (FormProject *project = FormProject::Current()) project->cmdAdd_Click(call);
}

// The two print commands take their parameters themselves.
void printCurrent(const CommandCall &call) { mainWindow().PrintCurrent(call); }
void printAll(const CommandCall &call) { mainWindow().PrintAll(call); }
void printSetup(const CommandCall &) {
    if (RefuseDialogWhileServing(QStringLiteral("Print Setup"), QStringLiteral("FormMain.MenuFilePrintSetup_Click")))
        return;
    mainWindow().PrintSetup();
}

void fileRun(const CommandCall &call) {
    if (SelectOptions(call)) RunProgramText(AppName);
}

void fileExit(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    // A request that ends the program is answered first.
    if (ServingRequest())
        ExitAfterRequest();
    else
        mainWindow().ExitProgram();
}

void importOrbLuts(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    if (PalName.isEmpty()) PalName = QStringLiteral(" ");
    QString message;
    QString routine;
    if (!convertColours(message, routine)) {
        // The display engine's own report, instead of a completion message.
        ErrorMessage(message, routine);
        return;
    }
    if (BatchMode != kBatchPlaying)
        ShowMessage(GetText(kTextImportTitle), GetText(kTextImportComplete), MessageIcon::None);
}

void torvaAutomaticA(const CommandCall &call) { SelectOptions(call); }

void typedZoom(const CommandCall &call) {
    if (!mainWindow().ExistFormSub() || !zoomableActive()) return;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    resetActiveMouseMode();
    writeCommand(*gathered);
}

// Zoom to a feature: no type guard, the tool of the window does the rest.
void viewZoomFeature(const CommandCall &call) {
    if (!mainWindow().ExistFormSub()) return;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    resetActiveMouseMode();
    writeCommand(*gathered);
}

// The active child window leaves the maximized (or minimized) state.
void restoreActiveChild(FormMain &form) {
    if (!form.ExistFormSub()) return;
    if (QMdiSubWindow *child = activeChild(form))
        if (child->isMaximized() || child->isMinimized()) child->showNormal();
}

void newGraphWindow(const CommandCall &call) {
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    restoreActiveChild(mainWindow());
    mainWindow().OpenSub(*gathered);
}

// The graph window becomes the active window's graph window and the active
// window its source; the source gets the focus back.
void linkedGraph(const CommandCall &call) {
    if (!windowGuard()) return;
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered) return;
    const bool imageSeries = call.record->fields == &option_sets::viewGraphImageSeries;
    const QString routine = imageSeries ? QStringLiteral("FormMain.MenuViewGraphImageSeries.Click")
                                        : QStringLiteral("FormMain.MenuViewGraphMapData.Click");
    try {
        FormMain &form = mainWindow();
        restoreActiveChild(form);
        const QPointer<FormSub> source(qobject_cast<FormSub *>(activeChild(form)));
        // The project window has no graph links.
        if (!source) throw std::runtime_error("Object doesn't support this property or method");
        FormSub *graph = form.OpenSub(*gathered);
        // A graph window that could not be made has been reported; the
        // source is then linked with nothing.
        if (graph == nullptr || !source || graph == source.data()) return;
        LinkGraphWindows(*source, *graph, imageSeries);
        source->mouse().ResetMouseMode();
        form.mdiArea()->setActiveSubWindow(source.data());
        source->setFocus();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine);
    }
}

void runTorva(const CommandCall &call) {
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) RunTORVA(*gathered);
}

// The menu item Automatic: the commands of its two steps, found by their
// option sets, each handed the values of the call; then the runner with the
// second one.
void torvaAutomatic(const CommandCall &call) {
    const auto step = [&call](const OptionSetDef &fields) {
        return CommandCall{
            .record = FindCommandByFields(fields), .parameters = call.parameters, .failure = call.failure};
    };
    if (!SelectOptions(step(option_sets::processTorvaAutomaticA))) return;
    if (const std::optional<CommandCall> gathered = SelectOptions(step(option_sets::processTorvaAutomaticB)))
        RunTORVA(*gathered);
}

void processHeaderEdit(const CommandCall &call) {
    // A played line applies its header at once; otherwise the image is
    // asked for (the question records nothing) and the editor shown.
    if (BatchMode == kBatchPlaying) {
        BatchHeaderEdit();
        return;
    }
    if (const std::optional<CommandCall> gathered = SelectOptions(call)) ShowFormHeader(&mainWindow(), *gathered);
}

// The plain pointer again; no command, nothing recorded.
void viewSelect(const CommandCall &) {
    if (!mainWindow().ExistFormSub()) return;
    resetActiveMouseMode();
}

// The image information box of the active display window, modal; no
// command, no guard (the box shows dashes without a window), nothing
// recorded.
void toolsImageInfo(const CommandCall &) {
    FormMain *form = &mainWindow();
    FormImageInfo box(
        [form] { return form->getWindowCurrent(); }, [form](qint16 n) { return form->registry().SubWinList(n); }, form);
    box.exec();
}

void toolsToolbars(const CommandCall &) {
    FormToolbars dialog(&mainWindow());
    if (dialog.Execute()) mainWindow().SetToolbars();
}

// The preferences dialog; then the request mode restarts from the
// preferences in force, changed or not.
void toolsOptions(const CommandCall &) {
    FormPreferences dialog(&mainWindow());
    if (dialog.Execute()) mainWindow().ApplyVisualPreferences();
    mainWindow().CommunicationsInit();
}

void helpContents(const CommandCall &) { OpenHelpFile(mainWindow().HelpFile()); }

void helpAbout(const CommandCall &) {
    if (RefuseDialogWhileServing(QStringLiteral("About"), QStringLiteral("FormMain.MenuHelpAbout_Click"))) return;
    FormAbout about(&mainWindow(), mainWindow().programDirectory());
    about.exec();
}

void optionsCommunications(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    mainWindow().setWindowTitle(QString::fromLatin1(kApplicationTitle));
    mainWindow().CommunicationsInit();
}

void optionsDefineWindowSize(const CommandCall &call) {
    const std::optional<CommandCall> gathered = SelectOptions(call);
    if (!gathered || !mainWindow().ExistFormSub()) return;
    QCoreApplication::processEvents();
    writeCommand(*gathered);
}

void optionsDisplay(const CommandCall &call) {
    if (SelectOptions(call)) mainWindow().ApplyVisualPreferences();
}

void optionsLanguage(const CommandCall &call) {
    if (!SelectOptions(call)) return;
    SetLanguageOffset(Preferences.LangName);
    LoadFormMainMenu(mainWindow());
}

void optionsProject(const CommandCall &call) {
    // The open project window's width is the default, and the answer its
    // new width; without a project the values are only taken.
    FormProject *project = FormProject::Current();
    if (project != nullptr) Preferences.PrjWidth = static_cast<qint16>(project->width());
    if (!SelectOptions(call)) return;
    project = FormProject::Current();
    if (project != nullptr && Preferences.PrjWidth > 0) project->SetProjectWidth(Preferences.PrjWidth);
}

void checkMemory(const CommandCall &) { CheckMemory(); }

// ---------------------------------------------------------------------------
// The toolbar's own buttons

namespace {}  // namespace

void toolbarMap(const CommandCall &) {
    FormMain &form = mainWindow();
    form.RunHandler(
        CommandCall{.record = FindCommand(form.ExistFormSub() ? CommandId::FileRetrieveMap : CommandId::FileOpenMap)});
}

void toolbarHistogram(const CommandCall &) {
    FormMain &form = mainWindow();
    const CommandRecord *histogram = FindCommand(CommandId::ViewGraphHistogram);
    const qint16 n = form.getWindowCurrent();
    if (n < 1) {
        form.RunHandler(CommandCall{.record = histogram});
        return;
    }
    // The histogram of the current window's image: the file is the
    // command's value.
    FormSub *window = form.registry().SubWinList(n);
    const QString file = window != nullptr ? window->executor().getWindowSubFilename() : QString();
    form.OpenSub(CommandCall{.record = histogram, .parameters = file});
}

void toolbarColourTable(const CommandCall &) {
    FormMain &form = mainWindow();
    // Over a display window the editor reads that window's image and colour
    // table itself.
    if (form.getWindowCurrent() <= 0)
        form.RunHandler(CommandCall{.record = FindCommand(CommandId::ToolsEditLUT)});
    else
        colour::MenuToolsEditLUT();
}

// ---------------------------------------------------------------------------
// Parent menus

void fileMenu(const CommandCall &) { parentMenu(FileMenuStates, ""); }
void editMenu(const CommandCall &) { parentMenu(EditMenuStates, "FormMain.MenuEdit_Click"); }
void viewMenu(const CommandCall &) { parentMenu(ViewMenuStates, "FormMain.MenuView_Click"); }
void drawMenu(const CommandCall &) { parentMenu(DrawMenuStates, "FormMain.MenuDraw_Click"); }
void drawLegendMenu(const CommandCall &) {}
void windowMenu(const CommandCall &) { mainWindow().windowMenu().MenuWindow_Click(); }

// ---------------------------------------------------------------------------
// Window menu

void windowCascade(const CommandCall &call) { mainWindow().windowMenu().MenuWindowCascade_Click(call); }
void windowTileHorizontally(const CommandCall &call) {
    mainWindow().windowMenu().MenuWindowTileHorizontally_Click(call);
}
void windowTileVertically(const CommandCall &call) { mainWindow().windowMenu().MenuWindowTileVertically_Click(call); }
void windowArrange(const CommandCall &call) { mainWindow().windowMenu().MenuWindowArrange_Click(call); }
void windowSelect(const CommandCall &call) { mainWindow().windowMenu().MenuWindowSelect_Click(call); }
void windowDefine(const CommandCall &call) { mainWindow().windowMenu().MenuWindowDefine_Click(call); }

}  // namespace handlers

// ---------------------------------------------------------------------------

void RunRecordHandler(FormMain &form, const CommandCall &call) {
    runWith(HandlerContext{&form}, call.record->run, call);
}

void InstallMenuHandlers(FormMain &form) {
    form.ConnectCommands();
    // Parent menus: the enabling rules, run when the menu opens and by the
    // dispatcher's "FILE", "EDIT", "VIEW", "DRAW".
    FormMain *f = &form;
    for (const CommandId id : {CommandId::FileMenu, CommandId::EditMenu, CommandId::ViewMenu, CommandId::DrawMenu}) {
        const CommandRecord *command = FindCommand(id);
        if (QAction *action = command != nullptr ? form.MenuAction(QString::fromLatin1(command->control)) : nullptr)
            if (QMenu *menu = action->menu())
                QObject::connect(
                    menu, &QMenu::aboutToShow, &form, [f, command] { f->RunHandler(CommandCall{.record = command}); });
    }
}
