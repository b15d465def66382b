#include "shell/menu_handlers.h"

#include "batch/batch_header.h"
#include "batch/request_mode.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/menu_enabling.h"
#include "commands/option_sets.h"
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
#include "shell/startup.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QUrl>

#include <array>
#include <exception>
#include <memory>
#include <stdexcept>

using namespace veldra::commands;

namespace {

constexpr qint16 kTextNoWindow = 8599;        // "No window to use."
constexpr qint16 kTextNoWindowToSave = 8602;  // "No window to save!"
constexpr qint16 kTextMapExists = 8605;       // "Map already exists!"
constexpr qint16 kTextImportComplete = 8287;  // "Import Complete"
constexpr qint16 kTextImportTitle = 3671;     // "Process Import ORB Luts"
const char *const kRefusedWhileServing = "Starting other programs is refused while a request is served.";

// The main window a handler runs with, and the seams it was installed with.
struct HandlerContext {
    QPointer<FormMain> form;
    MenuHandlerSeams seams;
};

HandlerContext *running = nullptr;

FormMain &mainWindow() { return *running->form; }
const MenuHandlerSeams &seams() { return running->seams; }

// Runs a handler with its main window and seams.
void runWith(HandlerContext *context, CommandHandler handler, const CommandRecord &command) {
    if (!context->form) return;
    const QScopedValueRollback<HandlerContext *> scope(running, context);
    handler(command);
}

QString nameOf(const CommandRecord &command) { return QString::fromLatin1(command.name); }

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

// Hands the command to the active child window, or writes it into the
// project window's channel with a comma or a TAB between name and
// parameters.
void writeCommand(const CommandCall &call, QChar separator) {
    QMdiSubWindow *child = activeChild(mainWindow());
    if (auto *sub = qobject_cast<FormSub *>(child)) {
        sub->LabelBox(call);
        return;
    }
    // The project window's command channel.
    if (auto *project = qobject_cast<FormProject *>(child))
        project->LabelBox(call.name() + separator + call.parameters);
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
void startProject(const ProjectRequest &request, const QString &command) {
    FormMain &form = mainWindow();
    CloseProject();
    closeAllDisplayWindows(form);
    CurrentFunction = command;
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

void refusedWhileServing(const char *routine) {
    ErrorMessage(QString::fromLatin1(kRefusedWhileServing), QString::fromLatin1(routine));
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

// ---------------------------------------------------------------------------
// The program's own seams

MenuHandlerSeams withDefaults(MenuHandlerSeams seams) {
    if (!seams.engine.Function) seams.engine = LoadedProcessEngine();
    if (!seams.runProcessWindow)
        seams.runProcessWindow = [](FormMain &form, const ProcessEngine &engine, const CommandCall &call) {
            return RunProcessWindow(&form, engine, call);
        };
    if (!seams.startProgram)
        seams.startProgram = [](const QString &program, const QStringList &arguments, QString *error) {
            if (QProcess::startDetached(program, arguments)) return true;
            if (error) *error = QStringLiteral("Unable to start ") + program;
            return false;
        };
    if (!seams.convertColors)
        seams.convertColors = [](QString &lut, QString &palette, QString &table, QString *message, QString *routine) {
            const auto convert = MVD5(OptionConvertColors);
            const auto getError = MVD5(mvdGetError);
            if (convert == nullptr) {
                if (message) *message = QStringLiteral("OptionConvertColors is not available");
                if (routine) *routine = QStringLiteral("FormMain.MenuProcessImportOrbLuts_Click");
                return false;
            }
            const QByteArray l = LibraryBytes(lut), p = LibraryBytes(palette), t = LibraryBytes(table);
            if (convert(l.constData(), p.constData(), t.constData()) == 1) return true;
            std::array<char, MVD5_TEXT_SIZE> m{};
            std::array<char, MVD5_TEXT_SIZE> r{};
            if (getError) getError(m.data(), m.size(), r.data(), r.size());
            if (message) *message = LibraryText(m.data(), m.size());
            if (routine) *routine = LibraryText(r.data(), r.size());
            return false;
        };
    if (!seams.communicationsInit) seams.communicationsInit = [](FormMain &) {};
    if (!seams.openHelpFile)
        seams.openHelpFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return seams;
}

}  // namespace

// ---------------------------------------------------------------------------
// Handlers that several commands share

namespace handlers {

void newWindow(const CommandRecord &command) {
    if (SelectOptions(command)) mainWindow().OpenSub(SelectedCall());
}

void windowCommand(const CommandRecord &command) {
    if (windowGuard() && SelectOptions(command)) writeCommand(SelectedCall(), QLatin1Char(','));
}

void windowSaveCommand(const CommandRecord &command) {
    if (windowGuard(kTextNoWindowToSave) && SelectOptions(command)) writeCommand(SelectedCall(), QLatin1Char(','));
}

void windowCommandEvents(const CommandRecord &command) {
    if (!windowGuard() || !SelectOptions(command)) return;
    QCoreApplication::processEvents();
    writeCommand(SelectedCall(), QLatin1Char(','));
}

void windowTab(const CommandRecord &command) {
    if (windowGuard() && SelectOptions(command)) writeCommand(SelectedCall(), QLatin1Char('\t'));
}

void windowTool(const CommandRecord &command) {
    if (!windowGuard() || !SelectOptions(command)) return;
    resetActiveMouseMode();
    writeCommand(SelectedCall(), QLatin1Char('\t'));
}

void mapDrawing(const CommandRecord &command) {
    if (!windowGuard() || !SelectOptions(command)) return;
    // An existing map (an empty name counts as one) is only drawn into
    // when the points are to be appended.
    if (FileExistsOrEmpty(MapName) && MapAppend.toUpper() != QLatin1String("Y")) {
        ErrorMessage(GetText(kTextMapExists));
        return;
    }
    writeCommand(SelectedCall(), QLatin1Char('\t'));
}

void panStep(const CommandRecord &command) {
    if (!mainWindow().ExistFormSub() || !zoomableActive()) return;
    CurrentFunction = nameOf(command);
    writeCommand(callWithoutParameters(command), QLatin1Char('\t'));
}

void runProcess(const CommandRecord &command) {
    if (SelectOptions(command)) seams().runProcessWindow(mainWindow(), seams().engine, SelectedCall());
}

void runStatistics(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    // The viewer opens the table only when the run wrote it: after a failed
    // or cancelled run it would open an old table, or make a new empty one.
    if (seams().runProcessWindow(mainWindow(), seams().engine, SelectedCall())) LoadStatistics(seams());
}

// ---------------------------------------------------------------------------
// Handlers of one command each

void fileNewBitmap(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    CurrentFunction = nameOf(command);
    mainWindow().OpenSub(callWithoutParameters(command));
}

void fileNewText(const CommandRecord &command) {
    if (BatchMode == kBatchRecording) recordBatchCommand(nameOf(command), 0, dummySlots());
    CurrentFunction = nameOf(command);
    mainWindow().OpenSub(callWithoutParameters(command));
}

void fileClose(const CommandRecord &command) {
    if (!windowGuard() || !SelectOptions(command)) return;
    try {
        if (FormProject *project = FormProject::Current()) {
            CurrentFunction = nameOf(command);
            CurrentParameters.clear();
            // With one of its display windows active the project closes that
            // window; otherwise the whole project closes.
            if (qobject_cast<FormSub *>(activeChild(mainWindow())) != nullptr)
                project->LabelBox(CurrentFunction + QLatin1Char(','));
            else
                CloseProject();
            return;
        }
        if (QMdiSubWindow *child = activeChild(mainWindow())) child->close();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuFileClose"));
    }
}

void fileCloseAll(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    FormMain &form = mainWindow();
    // Nothing closed here is recorded: the batch state is idle while the
    // windows close, and back as it was afterwards, also after a failure.
    const QScopedValueRollback<qint16> idle(BatchMode, kBatchIdle);
    try {
        // The project with its windows first, then the active window until
        // none is left.
        CloseProject();
        closeAllDisplayWindows(form);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuFileCloseAll"));
    }
}

void fileSaveProject(const CommandRecord &command) {
    if (!windowGuard()) return;
    FormProject *project = FormProject::Current();
    if (project == nullptr) return;
    if (SelectOptions(command)) {
        const CommandCall call = SelectedCall();
        project->LabelBox(call.name() + QLatin1Char(',') + call.parameters);
    }
}

void fileNewProject(const CommandRecord &command) {
    // Its option set only records the command while a batch is recorded.
    if (!SelectOptions(command)) return;
    CurrentParameters.clear();
    startProject(ProjectRequest{}, nameOf(command));
}

void fileOpenProject(const CommandRecord &command) {
    // The open project is saved under PrjName: a file refused below must not
    // become its name.
    const QString openProject = PrjName;
    if (!SelectOptions(command)) return;
    // The request is kept apart: closing a changed project first may save it
    // and so change the current command.
    ProjectRequest request;
    request.open = true;
    request.file = GetOptionValue(1);
    request.across = gridSide(GetOptionValue(2));
    request.down = gridSide(GetOptionValue(3));
    // A file that is no project leaves the open project and windows alone.
    if (!ProjectFileCheck(request.file)) {
        PrjName = openProject;
        return;
    }
    startProject(request, nameOf(command));
}

void windowAdd(const CommandRecord &) {
    if (FormProject *project = FormProject::Current()) project->cmdAdd_Click();
}

// The two print commands take their parameters themselves.
void printCurrent(const CommandRecord &) { mainWindow().PrintCurrent(); }
void printAll(const CommandRecord &) { mainWindow().PrintAll(); }
void printSetup(const CommandRecord &) {
    if (RefuseDialogWhileServing(QStringLiteral("Print Setup"), QStringLiteral("FormMain.MenuFilePrintSetup_Click")))
        return;
    mainWindow().PrintSetup();
}

void fileRun(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    if (ServingRequest()) {
        refusedWhileServing("FormMain.MenuFileRun_Click");
        return;
    }
    const auto [program, arguments] = SplitProgramText(AppName);
    QString error;
    if (!seams().startProgram(program, arguments, &error))
        ErrorMessage(error, QStringLiteral("FormMain.MenuFileRun_Click"));
}

void fileExit(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    // A request that ends the program is answered first.
    if (ServingRequest())
        ExitAfterRequest();
    else
        mainWindow().ExitProgram();
}

void importOrbLuts(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    if (PalName.isEmpty()) PalName = QStringLiteral(" ");
    QString message;
    QString routine;
    if (!seams().convertColors(LutName, PalName, ClrName, &message, &routine)) {
        // The display engine's own report, instead of a completion message.
        ErrorMessage(message, routine);
        return;
    }
    if (BatchMode != kBatchPlaying)
        ShowMessage(GetText(kTextImportTitle), GetText(kTextImportComplete), MessageIcon::None);
}

void torvaAutomaticA(const CommandRecord &command) { SelectOptions(command); }

void typedZoom(const CommandRecord &command) {
    if (!mainWindow().ExistFormSub() || !zoomableActive() || !SelectOptions(command)) return;
    resetActiveMouseMode();
    writeCommand(SelectedCall(), QLatin1Char('\t'));
}

// Zoom to a feature: no type guard, the tool of the window does the rest.
void viewZoomFeature(const CommandRecord &command) {
    if (!mainWindow().ExistFormSub() || !SelectOptions(command)) return;
    resetActiveMouseMode();
    writeCommand(SelectedCall(), QLatin1Char('\t'));
}

// The active child window leaves the maximized (or minimized) state.
void restoreActiveChild(FormMain &form) {
    if (!form.ExistFormSub()) return;
    if (QMdiSubWindow *child = activeChild(form))
        if (child->isMaximized() || child->isMinimized()) child->showNormal();
}

void newGraphWindow(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    restoreActiveChild(mainWindow());
    mainWindow().OpenSub(SelectedCall());
}

// The graph window becomes the active window's graph window and the active
// window its source; the source gets the focus back.
void linkedGraph(const CommandRecord &command) {
    if (!windowGuard() || !SelectOptions(command)) return;
    const bool imageSeries = nameOf(command) == QLatin1String("View Graph Image Series");
    const QString routine = imageSeries ? QStringLiteral("FormMain.MenuViewGraphImageSeries.Click")
                                        : QStringLiteral("FormMain.MenuViewGraphMapData.Click");
    try {
        FormMain &form = mainWindow();
        restoreActiveChild(form);
        const QPointer<FormSub> source(qobject_cast<FormSub *>(activeChild(form)));
        // The project window has no graph links.
        if (!source) throw std::runtime_error("Object doesn't support this property or method");
        FormSub *graph = form.OpenSub(SelectedCall());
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

void runTorva(const CommandRecord &command) {
    if (SelectOptions(command)) RunTORVA();
}

// The menu item Automatic: the two option sets, then the runner with the
// second set's name.
void torvaAutomatic(const CommandRecord &) {
    if (SelectOptions(QStringLiteral("Process TORVA Automatic A")) &&
        SelectOptions(QStringLiteral("Process TORVA Automatic B")))
        RunTORVA();
}

void processHeaderEdit(const CommandRecord &command) {
    // A played line applies its header at once; otherwise the image is
    // asked for (the question records nothing) and the editor shown.
    if (BatchMode == kBatchPlaying) {
        BatchHeaderEdit();
        return;
    }
    if (SelectOptions(command)) ShowFormHeader(&mainWindow());
}

// The plain pointer again; no command, nothing recorded.
void viewSelect(const CommandRecord &) {
    if (!mainWindow().ExistFormSub()) return;
    resetActiveMouseMode();
}

// The image information box of the active display window, modal; no
// command, no guard (the box shows dashes without a window), nothing
// recorded.
void toolsImageInfo(const CommandRecord &) {
    FormMain *form = &mainWindow();
    FormImageInfo box(
        [form] { return form->getWindowCurrent(); }, [form](qint16 n) { return form->registry().SubWinList(n); }, form);
    box.exec();
}

void toolsToolbars(const CommandRecord &) {
    FormToolbars dialog(&mainWindow());
    if (dialog.Execute()) mainWindow().SetToolbars();
}

// The preferences dialog; then the request mode restarts from the
// preferences in force, changed or not.
void toolsOptions(const CommandRecord &) {
    FormPreferences dialog(&mainWindow());
    if (dialog.Execute()) mainWindow().ApplyVisualPreferences();
    seams().communicationsInit(mainWindow());
}

void helpContents(const CommandRecord &) {
    try {
        const QString file = mainWindow().HelpFile();
        if (!QFileInfo(file).isFile() || !seams().openHelpFile(file))
            ShowMessage(QStringLiteral("Help"),
                        QStringLiteral("The help file ") + file + QStringLiteral(" is not there."),
                        MessageIcon::None);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("MenuHelpContents.Click"));
    }
}

void helpAbout(const CommandRecord &) {
    if (RefuseDialogWhileServing(QStringLiteral("About"), QStringLiteral("FormMain.MenuHelpAbout_Click"))) return;
    FormAbout about(&mainWindow(), mainWindow().programDirectory());
    about.exec();
}

void optionsCommunications(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    mainWindow().setWindowTitle(QString::fromLatin1(kApplicationTitle));
    seams().communicationsInit(mainWindow());
}

void optionsDefineWindowSize(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    if (!mainWindow().ExistFormSub()) return;
    QCoreApplication::processEvents();
    writeCommand(SelectedCall(), QLatin1Char(','));
}

void optionsDisplay(const CommandRecord &command) {
    if (SelectOptions(command)) mainWindow().ApplyVisualPreferences();
}

void optionsLanguage(const CommandRecord &command) {
    if (!SelectOptions(command)) return;
    SetLanguageOffset(Preferences.LangName);
    LoadFormMainMenu(mainWindow());
}

void optionsProject(const CommandRecord &command) {
    // The open project window's width is the default, and the answer its
    // new width; without a project the values are only taken.
    FormProject *project = FormProject::Current();
    if (project != nullptr) Preferences.PrjWidth = static_cast<qint16>(project->width());
    if (!SelectOptions(command)) return;
    project = FormProject::Current();
    if (project != nullptr && Preferences.PrjWidth > 0) project->SetProjectWidth(Preferences.PrjWidth);
}

void checkMemory(const CommandRecord &) { CheckMemory(); }

// ---------------------------------------------------------------------------
// Parent menus

void fileMenu(const CommandRecord &) { parentMenu(FileMenuStates, ""); }
void editMenu(const CommandRecord &) { parentMenu(EditMenuStates, "FormMain.MenuEdit_Click"); }
void viewMenu(const CommandRecord &) { parentMenu(ViewMenuStates, "FormMain.MenuView_Click"); }
void drawMenu(const CommandRecord &) { parentMenu(DrawMenuStates, "FormMain.MenuDraw_Click"); }
void drawLegendMenu(const CommandRecord &) {}
void processStatsMenu(const CommandRecord &) { QCoreApplication::processEvents(); }
void windowMenu(const CommandRecord &) { mainWindow().windowMenu().MenuWindow_Click(); }

// ---------------------------------------------------------------------------
// Window menu

void windowCascade(const CommandRecord &) { mainWindow().windowMenu().MenuWindowCascade_Click(); }
void windowTileHorizontally(const CommandRecord &) { mainWindow().windowMenu().MenuWindowTileHorizontally_Click(); }
void windowTileVertically(const CommandRecord &) { mainWindow().windowMenu().MenuWindowTileVertically_Click(); }
void windowArrange(const CommandRecord &) { mainWindow().windowMenu().MenuWindowArrange_Click(); }
void windowSelect(const CommandRecord &) { mainWindow().windowMenu().MenuWindowSelect_Click(); }
void windowDefine(const CommandRecord &) { mainWindow().windowMenu().MenuWindowDefine_Click(); }

}  // namespace handlers

// ---------------------------------------------------------------------------

std::pair<QString, QStringList> SplitProgramText(const QString &text) {
    const QString whole = text.trimmed();
    if (whole.isEmpty() || QFileInfo(whole).isFile()) return {whole, {}};
    // The longest head that names a file, or a program of the search path
    // given by its bare name ("gedit notes.txt"), is the program.
    auto isProgram = [](const QString &head) {
        if (QFileInfo(head).isFile()) return true;
        return !head.contains(QLatin1Char('/')) && !head.startsWith(QLatin1Char('"')) &&
               !QStandardPaths::findExecutable(head).isEmpty();
    };
    for (qsizetype blank = whole.lastIndexOf(QLatin1Char(' ')); blank > 0;
         blank = whole.lastIndexOf(QLatin1Char(' '), blank - 1)) {
        const QString program = whole.left(blank).trimmed();
        if (isProgram(program)) return {program, QProcess::splitCommand(whole.mid(blank + 1))};
    }
    if (whole.startsWith(QLatin1Char('"'))) {
        const qsizetype close = whole.indexOf(QLatin1Char('"'), 1);
        if (close > 0) return {whole.mid(1, close - 1), QProcess::splitCommand(whole.mid(close + 1))};
    }
    return {whole, {}};
}

void StartStatisticsViewer(const MenuHandlerSeams &seamsIn, const QString &file, const QString &routine) {
    const MenuHandlerSeams seams = withDefaults(seamsIn);
    try {
        if (Preferences.StatsApplication.isEmpty()) return;
        if (ServingRequest()) {
            ErrorMessage(QString::fromLatin1(kRefusedWhileServing), routine);
            return;
        }
        QString error;
        // The viewer's text may carry arguments of its own before the file.
        const auto [program, arguments] = SplitProgramText(Preferences.StatsApplication);
        if (!seams.startProgram(program, arguments + QStringList{file}, &error)) ErrorMessage(error, routine);
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), routine);
    }
}

void LoadStatistics(const MenuHandlerSeams &seams) {
    if (!IsYes(Preferences.OpenStatsAppl)) return;
    if (StaName.right(3).toUpper() == QLatin1String("XLS")) return;
    StartStatisticsViewer(seams, StaName, QStringLiteral("FormMain.LoadStatistics"));
}

namespace {

// The handlers installed last: the statistics viewer and the help viewer
// of the seams below are theirs.
std::weak_ptr<HandlerContext> installedHandlers;

}  // namespace

void OpenInStatisticsViewer(const QString &file, const QString &routine) {
    if (const auto context = installedHandlers.lock()) StartStatisticsViewer(context->seams, file, routine);
}

void OpenHelpContents(int) {
    if (const auto context = installedHandlers.lock()) runWith(context.get(), handlers::helpContents, CommandRecord{});
}

void InstallMenuHandlers(FormMain &form, MenuHandlerSeams seamsIn) {
    const auto context = std::make_shared<HandlerContext>(HandlerContext{&form, withDefaults(std::move(seamsIn))});
    for (const CommandRecord &command : *commandTable) {
        if (command.control == nullptr || command.run == nullptr || command.built != Built::Yes) continue;
        form.SetMenuHandler(QString::fromLatin1(command.control),
                            [context, &command] { runWith(context.get(), command.run, command); });
    }
    installedHandlers = context;
    // Parent menus: the enabling rules, run when the menu opens and by the
    // dispatcher's "FILE", "EDIT", "VIEW", "DRAW".
    FormMain *f = &form;
    for (const char *name : {"MenuFile", "MenuEdit", "MenuView", "MenuDraw", "MenuProcessStats"})
        if (QAction *action = form.MenuAction(QString::fromLatin1(name)))
            if (QMenu *menu = action->menu())
                QObject::connect(menu, &QMenu::aboutToShow, &form, [f, handler = QString::fromLatin1(name)] {
                    f->RunMenuHandler(handler);
                });
}

bool RunMenuCommand(FormMain &form, const QString &name) {
    SaveParametersPressed = false;
    const CommandRecord *command = DispatchCommand(name);
    if (command == nullptr) return false;
    if (command->line != nullptr)
        command->line(*command);
    else if (command->control != nullptr)
        form.RunMenuHandler(QString::fromLatin1(command->control));
    return true;
}
