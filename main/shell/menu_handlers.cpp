#include "shell/menu_handlers.h"

#include "core/batch_state.h"
#include "shell/check_memory.h"
#include "core/error_reporter.h"
#include "shell/form_main.h"
#include "core/language.h"
#include "shell/language_captions.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "core/settings_store.h"
#include "shell/startup.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "commands/menu_enabling.h"
#include "commands/option_sets.h"
#include "commands/project_state.h"
#include "display/form_image_info.h"
#include "display/form_sub.h"
#include "projects/form_process.h"

#include "mvd5.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <array>
#include <exception>

using namespace veldra::commands;

namespace {

constexpr qint16 kTextNoWindow = 8599;        // "No window to use."
constexpr qint16 kTextNoWindowToSave = 8602;  // "No window to save!"
constexpr qint16 kTextImportComplete = 8287;  // "Import Complete"
constexpr qint16 kTextImportTitle = 3671;     // "Process Import ORB Luts"
const char *const kRefusedWhileServing = "Starting other programs is refused while a request is served.";

enum class Pattern {
    NewWindow,            // Parameters; OpenSub
    WindowCommand,        // window guard; Parameters; comma write
    WindowCommandEvents,  // the same with pending events processed before the write
    WindowTab,            // window guard; Parameters; TAB write
    PanStep,              // silent guards; the name alone in TAB form, no parameters
    Run,                  // Parameters; the run window
    Statistics,           // Run, then LoadStatistics
};

struct HandlerRow {
    const char *item;
    const char *command;
    Pattern pattern;
    qint16 guardText = kTextNoWindow;
};

const HandlerRow kPatternHandlers[] = {
    {"MenuFileOpenImage", "File Open Image", Pattern::NewWindow},
    {"MenuFileOpenMap", "File Open Map", Pattern::NewWindow},
    {"MenuFileOpenBitmap", "File Open Bitmap", Pattern::NewWindow},
    {"MenuFileOpenText", "File Open Text", Pattern::NewWindow},
    {"MenuFileOpenTable", "File Open Table", Pattern::NewWindow},
    {"MenuFileOpenIdrisiImage", "File Open Idrisi Image", Pattern::NewWindow},
    {"MenuFileOpenIdrisiVector", "File Open Idrisi Vector", Pattern::NewWindow},
    {"MenuFileOpenErdasImage", "File Open Erdas Image", Pattern::NewWindow},
    {"MenuFileOpenArcInfo", "File Open ArcInfo Gen", Pattern::NewWindow},
    {"MenuFileOpenArcView", "File Open ArcView Shape", Pattern::NewWindow},
    {"MenuFileNewMap", "File New Map", Pattern::NewWindow},
    {"MenuFileRetrieveImage", "File Retrieve Image", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveBitmap", "File Retrieve Bitmap", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveMap", "File Retrieve Map", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveText", "File Retrieve Text", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveIdrisiImage", "File Retrieve Idrisi Image", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveIdrisiVector", "File Retrieve Idrisi Vector", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveErdasImage", "File Retrieve Erdas Image", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveArcInfo", "File Retrieve ArcInfo Gen", Pattern::WindowCommandEvents},
    {"MenuFileRetrieveArcView", "File Retrieve ArcView Shape", Pattern::WindowCommandEvents},
    {"MenuFileSaveBitmap", "File Save Bitmap", Pattern::WindowCommand},
    {"MenuFileSaveText", "File Save Text", Pattern::WindowCommand, kTextNoWindowToSave},
    {"MenuEditUndo", "Edit Undo", Pattern::WindowCommand},
    {"MenuEditCut", "Edit Cut", Pattern::WindowCommand},
    {"MenueditCopy", "Edit Copy", Pattern::WindowCommand},
    {"MenuEditPaste", "Edit Paste", Pattern::WindowCommand},
    {"MenuEditDelete", "Edit Delete", Pattern::WindowCommand},
    {"MenuViewPanDyn", "View Pan Dynamic", Pattern::WindowTab},
    {"MenuViewPanUp", "View Pan Up", Pattern::PanStep},
    {"MenuViewPanDown", "View Pan Down", Pattern::PanStep},
    {"MenuViewPanLeft", "View Pan Left", Pattern::PanStep},
    {"MenuViewPanRight", "View Pan Right", Pattern::PanStep},
    {"MenuViewRedraw", "View Redraw", Pattern::WindowCommandEvents},
    {"MenuProcessSeriesMax", "Process Series Max", Pattern::Run},
    {"MenuProcessSeriesMin", "Process Series Min", Pattern::Run},
    {"MenuProcessSeriesAvg", "Process Series Avg", Pattern::Run},
    {"MenuProcessSeriesMedian", "Process Series Median", Pattern::Run},
    {"MenuProcessSeriesRange", "Process Series Range", Pattern::Run},
    {"MenuProcessSeriesSum", "Process Series Sum", Pattern::Run},
    {"MenuProcessSeriesCount", "Process Series Count", Pattern::Run},
    {"MenuProcessSeriesStddev", "Process Series Stddev", Pattern::Run},
    {"MenuProcessSeriesDecloud", "Process Series Decloud", Pattern::Run},
    {"MenuProcessSeriesSlope", "Process Series Slope", Pattern::Run},
    {"MenuProcessSeriesMaxDate", "Process Series MaxDate", Pattern::Run},
    {"MenuProcessSeriesMinDate", "Process Series MinDate", Pattern::Run},
    {"MenuProcessImagesAlgebra", "Process Images Algebra", Pattern::Run},
    {"MenuProcessImagesCompress", "Process Images Compress", Pattern::Run},
    {"MenuProcessImagesWindow", "Process Images Window", Pattern::Run},
    {"MenuProcessImagesFilter", "Process Images Filter", Pattern::Run},
    {"MenuProcessImagesDifference", "Process Images Difference", Pattern::Run},
    {"MenuProcessImagesNew", "Process Images New", Pattern::Run},
    {"MenuProcessImagesPaste", "Process Images Paste", Pattern::Run},
    {"MenuProcessImagesMap", "Process Images Map", Pattern::Run},
    {"MenuProcessImagesMosaic", "Process Images Mosaic", Pattern::Run},
    {"MenuProcessStatsMax", "Process Stats Max", Pattern::Statistics},
    {"MenuProcessStatsMin", "Process Stats Min", Pattern::Statistics},
    {"MenuProcessStatsAvg", "Process Stats Avg", Pattern::Statistics},
    {"MenuProcessStatsMedian", "Process Stats Median", Pattern::Statistics},
    {"MenuProcessStatsStddev", "Process Stats Stddev", Pattern::Statistics},
    {"MenuProcessStatsRange", "Process Stats Range", Pattern::Statistics},
    {"MenuProcessStatsCount", "Process Stats Count", Pattern::Statistics},
    {"menuProcessHeaderChangeValue", "Process Header Change Value", Pattern::Run},
    // The threshold set checks its values itself (texts 8591 to 8594).
    {"MenuProcessThreshold", "Process Threshold", Pattern::Run},
    {"MenuProcessImportAscii", "Process Import Ascii Image", Pattern::Run},
    {"MenuProcessImportBinary", "Process Import Binary Image", Pattern::Run},
    {"MenuProcessImportErdasImage", "Process Import Erdas Image", Pattern::Run},
    {"MenuProcessImportErdasTrailer", "Process Import Erdas Trailer", Pattern::Run},
    {"MenuProcessImportIdrisiImage", "Process Import Idrisi Image", Pattern::Run},
    {"MenuProcessImportIdrisiVector", "Process Import Idrisi Vector", Pattern::Run},
    {"MenuProcessImportIdrisiPalette", "Process Import Idrisi Palette", Pattern::Run},
    {"MenuProcessImportSurferGrid", "Process Import Surfer Grid", Pattern::Run},
    {"MenuProcessImportSurferPlot", "Process Import Surfer Plot", Pattern::Run},
    {"MenuProcessImportArcViewShape", "Process Import ArcView Shape", Pattern::Run},
    {"MenuProcessExportAscii", "Process Export Ascii Image", Pattern::Run},
    {"MenuProcessExportBinary", "Process Export Binary Image", Pattern::Run},
    {"MenuProcessExportErdasImage", "Process Export Erdas Image", Pattern::Run},
    {"MenuProcessExportIdrisiImage", "Process Export Idrisi Image", Pattern::Run},
    {"MenuProcessExportIdrisiVector", "Process Export Idrisi Vector", Pattern::Run},
    {"MenuProcessExportIdrisiPalette", "Process Export Idrisi Palette", Pattern::Run},
    {"MenuProcessExportSurferGrid", "Process Export Surfer Grid", Pattern::Run},
    {"MenuProcessExportSurferBlank", "Process Export Surfer Blank", Pattern::Run},
    {"MenuProcessExportArcViewShape", "Process Export ArcView Shape", Pattern::Run},
    {"MenuProcessReproject", "Process Reproject", Pattern::Run},
};

// ---------------------------------------------------------------------------
// Building blocks

QMdiSubWindow *activeChild(FormMain &form) {
    QMdiSubWindow *child = form.mdiArea()->activeSubWindow();
    return child ? child : form.mdiArea()->currentSubWindow();
}

// The window guard: text `guard` (8599 as a rule) when no display window
// exists.
bool windowGuard(FormMain &form, qint16 guard = kTextNoWindow) {
    if (form.ExistFormSub()) return true;
    ErrorMessage(GetText(guard));
    return false;
}

// Writes the current command into the active child window's channel, with a
// comma or a TAB between name and parameters.
void writeCommand(FormMain &form, QChar separator) {
    QMdiSubWindow *child = activeChild(form);
    if (auto *sub = qobject_cast<FormSub *>(child)) {
        sub->LabelBox(CurrentFunction + separator + CurrentParameters);
        return;
    }
    // The project window's channel arrives with the project window.
    if (child != nullptr) NotImplemented();
}

QString activeType(FormMain &form) {
    QMdiSubWindow *child = activeChild(form);
    if (auto *sub = qobject_cast<FormSub *>(child)) return sub->SubWinType;
    return child ? child->property("SubWinType").toString() : QString();
}

void refusedWhileServing(const char *routine) {
    ErrorMessage(QString::fromLatin1(kRefusedWhileServing), QString::fromLatin1(routine));
}

void runPattern(FormMain &form, const MenuHandlerSeams &seams, const HandlerRow &row) {
    const QString command = QString::fromLatin1(row.command);
    switch (row.pattern) {
        case Pattern::NewWindow:
            if (SelectOptions(command)) form.OpenSub();
            return;
        case Pattern::WindowCommand:
            if (windowGuard(form, row.guardText) && SelectOptions(command)) writeCommand(form, QLatin1Char(','));
            return;
        case Pattern::WindowCommandEvents:
            if (!windowGuard(form) || !SelectOptions(command)) return;
            QCoreApplication::processEvents();
            writeCommand(form, QLatin1Char(','));
            return;
        case Pattern::WindowTab:
            if (windowGuard(form) && SelectOptions(command)) writeCommand(form, QLatin1Char('\t'));
            return;
        case Pattern::PanStep: {
            if (!form.ExistFormSub()) return;
            const QString type = activeType(form);
            if (type != QLatin1String("Image") && type != QLatin1String("Idrisi") && type != QLatin1String("Erdas") &&
                type != QLatin1String("Bitmap"))
                return;
            CurrentFunction = command;
            CurrentParameters.clear();
            writeCommand(form, QLatin1Char('\t'));
            return;
        }
        case Pattern::Run:
        case Pattern::Statistics:
            if (!SelectOptions(command)) return;
            seams.runProcessWindow(form, seams.engine);
            if (row.pattern == Pattern::Statistics) LoadStatistics(seams);
            return;
    }
}

// ---------------------------------------------------------------------------
// Handlers of their own

void fileNewBitmap(FormMain &form) {
    if (!SelectOptions(QStringLiteral("File New Bitmap"))) return;
    CurrentFunction = QStringLiteral("File New Bitmap");
    CurrentParameters.clear();
    form.OpenSub();
}

void fileNewText(FormMain &form) {
    if (BatchMode == kBatchRecording) recordBatchCommand(QStringLiteral("File New Text"), 0, dummySlots());
    CurrentFunction = QStringLiteral("File New Text");
    CurrentParameters.clear();
    form.OpenSub();
}

void fileClose(FormMain &form) {
    if (!windowGuard(form) || !SelectOptions(QStringLiteral("File Close"))) return;
    try {
        if (ProjectOpen) {
            CurrentFunction = QStringLiteral("File Close");
            CurrentParameters.clear();
            NotImplemented();  // the project window closes its project with it
            return;
        }
        if (QMdiSubWindow *child = activeChild(form)) child->close();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuFileClose"));
    }
}

void fileCloseAll(FormMain &form) {
    if (!SelectOptions(QStringLiteral("File Close All"))) return;
    const qint16 saved = BatchMode;
    BatchMode = kBatchIdle;
    try {
        // The active window first, until none is left. A pass that closes
        // nothing (a window refused, e.g. an unsaved text) ends the command
        // instead of asking the same window for ever.
        while (form.ExistFormSub()) {
            if (ProjectOpen) {
                NotImplemented();
                break;
            }
            const qint16 before = form.registry().SubWinCount;
            QMdiSubWindow *child = activeChild(form);
            if (child == nullptr) child = form.registry().SubWinList(before);
            if (child == nullptr) break;
            child->close();
            if (form.registry().SubWinCount >= before) break;
        }
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.MenuFileCloseAll"));
        return;
    }
    BatchMode = saved;
}

void fileSaveProject(FormMain &form) {
    if (!windowGuard(form)) return;
    if (!ProjectOpen) return;
    if (SelectOptions(QStringLiteral("File Save Project"))) NotImplemented();
}

void fileRun(const MenuHandlerSeams &seams) {
    if (!SelectOptions(QStringLiteral("File Run"))) return;
    if (ServingRequest()) {
        refusedWhileServing("FormMain.MenuFileRun_Click");
        return;
    }
    const auto [program, arguments] = SplitProgramText(AppName);
    QString error;
    if (!seams.startProgram(program, arguments, &error))
        ErrorMessage(error, QStringLiteral("FormMain.MenuFileRun_Click"));
}

void fileExit(FormMain &form) {
    if (SelectOptions(QStringLiteral("File Exit"))) form.ExitProgram();
}

void importOrbLuts(const MenuHandlerSeams &seams) {
    if (!SelectOptions(QStringLiteral("Process Import ORB LUTs"))) return;
    if (PalName.isEmpty()) PalName = QStringLiteral(" ");
    QString message;
    QString routine;
    if (!seams.convertColors(LutName, PalName, ClrName, &message, &routine)) {
        // The display engine's own report, instead of a completion message.
        ErrorMessage(message, routine);
        return;
    }
    if (BatchMode != kBatchPlaying)
        ShowMessage(GetText(kTextImportTitle), GetText(kTextImportComplete), MessageIcon::None);
}

void helpContents(FormMain &form, const MenuHandlerSeams &seams) {
    try {
        const QString file = form.HelpFile();
        if (!QFileInfo(file).isFile() || !seams.openHelpFile(file))
            ShowMessage(QStringLiteral("Help"),
                        QStringLiteral("The help file ") + file + QStringLiteral(" is not there."),
                        MessageIcon::None);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("MenuHelpContents.Click"));
    }
}

void optionsCommunications(FormMain &form, const MenuHandlerSeams &seams) {
    if (!SelectOptions(QStringLiteral("Options Communications"))) return;
    form.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    seams.communicationsInit(form);
}

void optionsDefineWindowSize(FormMain &form) {
    if (!SelectOptions(QStringLiteral("Options Define Window Size"))) return;
    if (!form.ExistFormSub()) return;
    QCoreApplication::processEvents();
    writeCommand(form, QLatin1Char(','));
}

void optionsDisplay(FormMain &form) {
    if (SelectOptions(QStringLiteral("Options Display"))) form.ApplyVisualPreferences();
}

void optionsLanguage(FormMain &form) {
    if (!SelectOptions(QStringLiteral("Options Language"))) return;
    SetLanguageOffset(Preferences.LangName);
    LoadFormMainMenu(form);
}

// The image information box of the active display window, modal; no
// command, no guard (the box shows dashes without a window), nothing
// recorded.
void toolsImageInfo(FormMain &form) {
    FormImageInfo box([&form] { return form.getWindowCurrent(); },
                      [&form](qint16 n) { return form.registry().SubWinList(n); },
                      &form);
    box.exec();
}

void optionsProject() {
    // Without a project the values are only taken; the project window's
    // width arrives with the project window.
    if (SelectOptions(QStringLiteral("Options Project")) && ProjectOpen) NotImplemented();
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
        state.activeType = sub->SubWinType;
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

void parentMenu(FormMain &form, MenuAssignments (*rules)(const WindowState &), const char *routine) {
    try {
        applyStates(form, rules(windowStateOf(form)));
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
        seams.runProcessWindow = [](FormMain &form, const ProcessEngine &engine) { RunProcessWindow(&form, engine); };
    if (!seams.startProgram)
        seams.startProgram = [](const QString &program, const QStringList &arguments, QString *error) {
            if (QProcess::startDetached(program, arguments)) return true;
            if (error) *error = QStringLiteral("Unable to start ") + program;
            return false;
        };
    if (!seams.convertColors)
        seams.convertColors = [](QString &lut, QString &palette, QString &table, QString *message, QString *routine) {
            auto convert =
                reinterpret_cast<decltype(&::OptionConvertColors)>(DisplayLibrary().Resolve("OptionConvertColors"));
            auto getError = reinterpret_cast<decltype(&::mvdGetError)>(DisplayLibrary().Resolve("mvdGetError"));
            if (convert == nullptr) {
                if (message) *message = QStringLiteral("OptionConvertColors is not available");
                if (routine) *routine = QStringLiteral("FormMain.MenuProcessImportOrbLuts_Click");
                return false;
            }
            const QByteArray l = lut.toLocal8Bit(), p = palette.toLocal8Bit(), t = table.toLocal8Bit();
            if (convert(l.constData(), p.constData(), t.constData()) == 1) return true;
            std::array<char, 256> m{};
            std::array<char, 256> r{};
            if (getError) getError(m.data(), m.size(), r.data(), r.size());
            if (message) *message = QString::fromLocal8Bit(m.data());
            if (routine) *routine = QString::fromLocal8Bit(r.data());
            return false;
        };
    if (!seams.communicationsInit) seams.communicationsInit = [](FormMain &) {};
    if (!seams.openHelpFile)
        seams.openHelpFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return seams;
}

}  // namespace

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

void LoadStatistics(const MenuHandlerSeams &seamsIn) {
    const MenuHandlerSeams seams = withDefaults(seamsIn);
    try {
        if (!IsYes(Preferences.OpenStatsAppl)) return;
        if (StaName.right(3).toUpper() == QLatin1String("XLS")) return;
        if (Preferences.StatsApplication.isEmpty()) return;
        if (ServingRequest()) {
            refusedWhileServing("FormMain.LoadStatistics");
            return;
        }
        QString error;
        // The viewer's text may carry arguments of its own before the file.
        const auto [program, arguments] = SplitProgramText(Preferences.StatsApplication);
        if (!seams.startProgram(program, arguments + QStringList{StaName}, &error))
            ErrorMessage(error, QStringLiteral("FormMain.LoadStatistics"));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.LoadStatistics"));
    }
}

const QStringList &HandlersArrivingLater() {
    static const QStringList names = {
        // Films, projects, printing
        "MenuFileOpenFilm",
        "MenuFileOpenProject",
        "MenuFileNewProject",
        "MenuFilePrintCurrentWindow",
        "MenuFilePrintAllWindows",
        "MenuFilePrintSetup",
        // Zoom, mouse tools and graphs of the display windows
        "MenuViewZoomIn",
        "MenuViewZoomOut",
        "MenuViewZoomPrevious",
        "MenuViewZoomImage",
        "MenuViewZoomFeature",
        "MenuViewZoomLatLong",
        "MenuViewGraphImageSeries",
        "MenuViewGraphMapData",
        "MenuViewGraphDataRow",
        "MenuViewGraphDataColumn",
        "MenuViewGraphHistogram",
        // Drawing and legends
        "MenuDrawPoint",
        "MenuDrawLine",
        "MenuDrawRegion",
        "MenuDrawBox",
        "MenuDrawText",
        "MenuDrawFill",
        "MenuDrawLabel",
        "MenuDrawLegendFromColorTable",
        "MenuDrawLegendEqualIntervals",
        "MenuDrawLegendUniqueValues",
        "MenuDrawLegendPercentages",
        "MenuDrawLegendQuantiles",
        "MenuDrawLegendLogarithmic",
        "MenuDrawColorbar",
        "MenuDrawBitmap",
        "MenuDrawMapPoint",
        "MenuDrawMapLine",
        "MenuDrawMapRegion",
        // Header editor, TORVA runner, colour-table editor
        "menuProcessHeaderEdit",
        "MenuProcessTorvaAutomatic",
        "ProcessTorvaAutomaticB",
        "MenuProcessTorvaAssisted",
        "MenuProcessTorvaRatioFile",
        "MenuProcessTorvaGrid",
        "MenuProcessTorvaImage",
        "OptionsEditColorTable",
    };
    return names;
}

void InstallMenuHandlers(FormMain &form, MenuHandlerSeams seamsIn) {
    const MenuHandlerSeams seams = withDefaults(std::move(seamsIn));
    FormMain *f = &form;
    for (const HandlerRow &row : kPatternHandlers)
        form.SetMenuHandler(QString::fromLatin1(row.item), [f, seams, row] { runPattern(*f, seams, row); });

    form.SetMenuHandler(QStringLiteral("MenuFileNewBitmap"), [f] { fileNewBitmap(*f); });
    form.SetMenuHandler(QStringLiteral("MenuViewSelect"), [f] {
        // The plain pointer again; no command, nothing recorded.
        if (!f->ExistFormSub()) return;
        if (auto *sub = qobject_cast<FormSub *>(activeChild(*f))) sub->ResetMouseMode();
    });
    form.SetMenuHandler(QStringLiteral("MenuFileNewText"), [f] { fileNewText(*f); });
    form.SetMenuHandler(QStringLiteral("MenuFileClose"), [f] { fileClose(*f); });
    form.SetMenuHandler(QStringLiteral("MenuFileCloseAll"), [f] { fileCloseAll(*f); });
    form.SetMenuHandler(QStringLiteral("MenuFileSaveProject"), [f] { fileSaveProject(*f); });
    form.SetMenuHandler(QStringLiteral("MenuFileRun"), [seams] { fileRun(seams); });
    form.SetMenuHandler(QStringLiteral("MenuFileExit"), [f] { fileExit(*f); });
    form.SetMenuHandler(QStringLiteral("MenuProcessImportOrbLuts"), [seams] { importOrbLuts(seams); });
    form.SetMenuHandler(QStringLiteral("ProcessTorvaAutomaticA"),
                        [] { SelectOptions(QStringLiteral("Process TORVA Automatic A")); });
    form.SetMenuHandler(QStringLiteral("MenuToolsImageInfo"), [f] { toolsImageInfo(*f); });
    form.SetMenuHandler(QStringLiteral("MenuHelpContents"), [f, seams] { helpContents(*f, seams); });
    // The parameter dialog's Help button opens the same help viewer.
    optionsHelpHandler.bind([main = QPointer<FormMain>(f), seams](int) {
        if (main) helpContents(*main, seams);
    });
    form.SetMenuHandler(QStringLiteral("OptionsCommunications"), [f, seams] { optionsCommunications(*f, seams); });
    form.SetMenuHandler(QStringLiteral("OptionsDefineWindowSize"), [f] { optionsDefineWindowSize(*f); });
    form.SetMenuHandler(QStringLiteral("OptionsDisplay"), [f] { optionsDisplay(*f); });
    form.SetMenuHandler(QStringLiteral("OptionsLanguage"), [f] { optionsLanguage(*f); });
    form.SetMenuHandler(QStringLiteral("OptionsProject"), [] { optionsProject(); });
    form.SetMenuHandler(QStringLiteral("CheckMemory"), [] { CheckMemory(); });

    // Parent menus: the enabling rules, run when the menu opens and by the
    // dispatcher's "FILE", "EDIT", "VIEW", "DRAW".
    form.SetMenuHandler(QStringLiteral("MenuFile"), [f] { parentMenu(*f, FileMenuStates, ""); });
    form.SetMenuHandler(QStringLiteral("MenuEdit"), [f] { parentMenu(*f, EditMenuStates, "FormMain.MenuEdit_Click"); });
    form.SetMenuHandler(QStringLiteral("MenuView"), [f] { parentMenu(*f, ViewMenuStates, "FormMain.MenuView_Click"); });
    form.SetMenuHandler(QStringLiteral("MenuDraw"), [f] { parentMenu(*f, DrawMenuStates, "FormMain.MenuDraw_Click"); });
    form.SetMenuHandler(QStringLiteral("MenuDrawLegend"), [] {});
    form.SetMenuHandler(QStringLiteral("MenuProcessStats"), [] { QCoreApplication::processEvents(); });
    form.SetMenuHandler(QStringLiteral("MenuWindow"), [f] { f->MenuWindow_Click(); });
    for (const char *name : {"MenuFile", "MenuEdit", "MenuView", "MenuDraw", "MenuProcessStats"})
        if (QAction *action = form.MenuAction(QString::fromLatin1(name)))
            if (QMenu *menu = action->menu())
                QObject::connect(menu, &QMenu::aboutToShow, &form, [f, handler = QString::fromLatin1(name)] {
                    f->RunMenuHandler(handler);
                });
}
