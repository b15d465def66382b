/*
 * Connects the main window's menus and seams to a fixed table of display commands. Connect stores
 * the window, installs the loader for preloaded command values, binds each table row's menu item
 * to RunCommand, and adds the image-information box and the status-bar refresher. Seams gives
 * FormMain closures over the global current-command state and the stored window. RunCommand looks
 * the name up, fills CurrentFunction and CurrentParameters through SelectOptions or directly, and
 * then opens a child window or relabels the active one. Closures that reach form_ depend on
 * Connect having run: before it, RunCommand gives false and WindowFilename gives an empty text.
 */
#include "app/display_wiring.h"

#include "app/error_reporter.h"
#include "app/language.h"
#include "app/status_progress.h"

#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "display/form_image_info.h"
#include "display/form_sub.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/project_hook.h"

#include <QStatusBar>

#include <exception>
#include <stdexcept>

namespace {

// Text id of the error shown when a command meant for the active window finds none open.
constexpr qint16 kTextNoWindow = 8599;

// One row of the command table; newWindow and hasOptions pick the branches RunCommand takes.
struct WiredCommand {
    const char *name;
    const char *menuItem;
    bool newWindow;   // opens a child window; else acts on the active one
    bool hasOptions;  // its parameters come from SelectOptions
};

// findCommand compares names exactly, letter case included, and the first matching row wins.
// Connect gives each menuItem here a handler.
constexpr WiredCommand kCommands[] = {
    {"File Open Image", "MenuFileOpenImage", true, true},
    {"File Open Map", "MenuFileOpenMap", true, true},
    {"File Open Idrisi Image", "MenuFileOpenIdrisiImage", true, true},
    {"File Open Erdas Image", "MenuFileOpenErdasImage", true, true},
    {"File Open Idrisi Vector", "MenuFileOpenIdrisiVector", true, true},
    {"File Open ArcInfo Gen", "MenuFileOpenArcInfoGen", true, true},
    {"File Open ArcView Shape", "MenuFileOpenArcViewShape", true, true},
    {"File New Text", "MenuFileNewText", true, true},
    {"File Retrieve Image", "MenuFileRetrieveImage", false, true},
    {"File Retrieve Map", "MenuFileRetrieveMap", false, true},
    {"Edit Undo", "MenuEditUndo", false, true},
    {"View Redraw", "MenuViewRedraw", false, false},
};

// Linear search of the table; nullptr for an unknown name, which makes RunCommand answer false.
const WiredCommand *findCommand(const QString &name) {
    for (const WiredCommand &c : kCommands)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// Function and parameters joined by a bare comma, so "View Redraw" with no parameters gives "View
// Redraw,".
QString currentCaption() { return CurrentFunction + QChar(u',') + CurrentParameters; }

// The values of a preloaded command (the program's command line): the
// fields of CurrentParameters, trimmed, into the first n variables; the
// parameter text they make. Batch lines are the batch runtime's to read.
QString loadPreloadedInput(int n, const veldra::commands::ParamSlots &values) {
    // Without a preloaded command nothing is assigned and the parameter text is empty.
    if (!ParamsPreloaded) return QString();
    const QString given = CurrentParameters;
    // Stops at n or at the number of slots, whichever is smaller; slot k takes field k + 1.
    for (int k = 0; k < n && k < int(values.size()); ++k) {
        QString error;
        const QString field = veldra::commands::optionValueOf(given, k + 1).trimmed();
        // A field that cannot be assigned throws, carrying the text assignFromField wrote into
        // error.
        if (!veldra::commands::assignFromField(values[size_t(k)], field, &error))
            throw std::runtime_error(error.toStdString());
    }
    return veldra::commands::joinParameterText(n, values);
}

}  // namespace

FormMain::Seams DisplayWiring::Seams() {
    FormMain::Seams seams;
    // The :: reaches the global SelectOptions rather than the seam member of the same name.
    seams.SelectOptions = [](const QString &name) { return ::SelectOptions(name); };
    // Captures this, so the wiring object must outlive the seams it hands out.
    seams.RunMenuCommand = [this](const QString &name) { return RunCommand(name); };
    seams.SetCurrentCommand = [](const QString &function, const QString &parameters) {
        CurrentFunction = function;
        CurrentParameters = parameters;
    };
    seams.SetParamsPreloaded = [](bool preloaded) { ParamsPreloaded = preloaded; };
    seams.CurrentCommandCaption = [] { return currentCaption(); };
    seams.ProjectOpen = [] { return ProjectOpen; };
    // Empty when Connect has not run or no child window answers to n.
    seams.WindowFilename = [this](qint16 n) {
        FormSub *form = form_ != nullptr ? form_->registry().SubWinList(n) : nullptr;
        return form != nullptr ? form->getWindowSubFilename() : QString();
    };
    return seams;
}

void DisplayWiring::Connect(FormMain &form) {
    // Stored first because every handler registered below reads form_ when it runs.
    form_ = &form;
    veldra::commands::setBatchInputLoader(loadPreloadedInput);
    for (const WiredCommand &c : kCommands) {
        const QString name = QString::fromLatin1(c.name);
        // Each handler holds its own copy of the command name.
        form.SetMenuHandler(QString::fromLatin1(c.menuItem), [this, name] { RunCommand(name); });
    }
    form.SetMenuHandler(QStringLiteral("MenuToolsImageInfo"), [this] {
        // The box gets callbacks, so it reads the current window and child list each time it asks,
        // not once at creation.
        FormImageInfo box([this] { return form_->getWindowCurrent(); },
                          [this](qint16 n) { return form_->registry().SubWinList(n); }, form_);
        box.exec();
    });
    // The engine's progress bar lasts while it draws: the repaint after a
    // drawing call leaves the status bar without it.
    SetStatusBarRefresher([this] {
        // The refresher is registered globally and may run while no window is stored.
        if (form_ == nullptr) return;
        if (StatusProgress *progress = form_->ProgressPanel()) progress->clear();
        form_->statusBar()->repaint();
    });
}

bool DisplayWiring::RunCommand(const QString &name) {
    const WiredCommand *command = findCommand(name);
    // False only for an unknown name or before Connect. Every other path gives true, including a
    // SelectOptions refusal and a reported exception.
    if (command == nullptr || form_ == nullptr) return false;
    try {
        if (command->hasOptions) {
            // When SelectOptions gives false nothing opens or changes, yet the command still
            // counts as handled.
            if (!::SelectOptions(name)) return true;
        } else {
            // Commands without options set the current command directly with empty parameters.
            CurrentFunction = name;
            CurrentParameters.clear();
        }
        if (command->newWindow) {
            form_->OpenSub();
        } else if (FormSub *active = form_->activeFormSub()) {
            active->LabelBox(currentCaption());
        } else {
            ErrorMessage(GetText(kTextNoWindow));
        }
    } catch (const std::exception &e) {
        // Exceptions from gathering parameters, opening or relabelling are reported under
        // "FormMain.RunCommand" instead of propagating.
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormMain.RunCommand"));
    }
    return true;
}
