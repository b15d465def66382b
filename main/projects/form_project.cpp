/*
 * Runs the project window: a sub-window of the host's area that keeps the project's items (a
 * descriptor and a list of commands each) in `model_` and a grid of display windows (`windows_`)
 * to replay them into. `Load` creates it and `Form_Load` sizes it, opens the grid and reads the
 * file; the buttons, the check boxes, a double click and the Delete key start their work through
 * `StartUserCommand`. Commands reach it through `LabelBox`: project roles act on the project, and
 * any other command may be added as a new item. Shared globals (`ProjectOpen`, `ProjectReady`,
 * `WindowCount`, `CurrentWindow`, `projectWindowHook`) carry its state to the rest of the program.
 * Because event passes may close it mid-work, each step checks `unloaded_`, and a `Work` guard
 * holds off its deletion until the outermost work has returned.
 */
#include "projects/form_project.h"

#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "commands/project_state.h"
#include "commands/split_params.h"
#include "commands/user_command.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "projects/form_sel.h"
#include "projects/project_file.h"
#include "projects/project_panel.h"
#include "projects/variable_chooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The program itself closes the project window (CloseProject), not the
// user.
bool programCloses = false;

constexpr qint16 kTextDisplay = 7425;      // "Display"
constexpr qint16 kTextNew = 7426;          // "New"
constexpr qint16 kTextSelect = 7500;       // "Select"
constexpr qint16 kTextAddPrompt = 8040;    // "Add this function to the project?"
constexpr qint16 kTextAddTitle = 8041;     // "Project Add"
constexpr qint16 kTextCloseTitle = 8042;   // "Project Close"
constexpr qint16 kTextDeleteTitle = 8044;  // "Project Delete"
constexpr qint16 kTextSaveChanges = 8240;  // "Save changes?"
constexpr qint16 kTextDeleteItem = 8320;   // "Okay to delete item?"
constexpr qint16 kTextChanged = 8321;      // "Project has changed."
constexpr qint16 kTextNothing = 8322;      // "Nothing to redraw"
constexpr qint16 kTextLastWindow = 8641;   // "Cannot delete last project window"
constexpr qint16 kTextNotAssigned = 8643;  // "Variables not assigned!"
constexpr int kDefaultWidth = 200;         // pixels, while PrjWidth is not set
constexpr int kChooserGap = 2;             // pixels between the item panel and the chooser

constexpr qint16 kTextNewProject = 9079;      // "[New]", the caption of a new project
constexpr qint16 kTextTooManyWindows = 9140;  // "No more than 12 windows allowed"

// An exception's message, read as UTF-8, for the error reports below.
QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Strips leading spaces only, not tabs: "  a b" gives "a b", and an all-blank value gives an empty
// string.
QString withoutLeadingBlanks(const QString &value) {
    qsizetype k = 0;
    while (k < value.size() && value[k] == u' ') ++k;
    return value.mid(k);
}

// Case-insensitive, but only a single letter counts: "y" and "Y" are yes, while "Yes" is not.
bool isYes(const QString &preference) { return preference.toUpper() == QLatin1String("Y"); }

// While a request is served no one answers: the question goes into the
// answer and declines (no descriptor, no OK).
QString askDescriptor(const QString &prompt, const QString &title) {
    // The order matters: a served request declines first, then a replacement set on
    // `projectQuestions` answers, and only then does the user see an input box, whose Cancel
    // yields an empty text that the caller treats as declined.
    if (veldra::commands::QuestionGoesToRequest(prompt)) return QString();
    if (projectQuestions->descriptor) return projectQuestions->descriptor(prompt, title);
    return QInputDialog::getText(QApplication::activeWindow(), title, prompt);
}

// Same order as `askDescriptor`; only an explicit Ok counts as yes, so closing the box declines.
bool askOkCancel(const QString &question, const QString &title) {
    if (veldra::commands::QuestionGoesToRequest(question)) return false;
    if (projectQuestions->okCancel) return projectQuestions->okCancel(question, title);
    return QMessageBox::question(
               QApplication::activeWindow(), title, question, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// The parameter texts of every command of a function list, joined: the
// placeholders of all of them make the chooser's rows.
QString allParameters(const QString &functionList) {
    // Each parse takes one command off the front of `list`, so the loop ends once the list is used
    // up, or at the first command that fails to parse, which drops the rest; two commands with
    // texts "a" and "b" give "a b ".
    QString list = functionList;
    QString joined;
    QString name;
    while (!list.isEmpty()) {
        QString params;
        if (!ParseFunctionAndParameters(list, name, params)) break;
        joined += params + u' ';
    }
    return joined;
}

}  // namespace

// Builds the client area: the Display and New buttons, the window-number label with its spinner,
// and the item panel, which takes all extra height. `WA_DeleteOnClose` makes a close delete the
// window unless `closeEvent` turns it off.
FormProject::FormProject(ProjectHost &host, QWidget *parent) : QMdiSubWindow(parent), host_(host) {
    setObjectName(QStringLiteral("FormProject"));
    setProperty("SubWinType", SubWinType);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *buttons = new QHBoxLayout;
    draw_ = new QPushButton(GetText(kTextDisplay), client);
    draw_->setObjectName(QStringLiteral("cmdDraw"));
    draw_->setDefault(true);
    add_ = new QPushButton(GetText(kTextNew), client);
    add_->setObjectName(QStringLiteral("cmdAdd"));
    buttons->addWidget(draw_);
    buttons->addWidget(add_);
    layout->addLayout(buttons);
    select_ = new QLabel(GetText(kTextSelect), client);
    select_->setObjectName(QStringLiteral("LabelSelect"));
    layout->addWidget(select_);
    auto *selector = new QHBoxLayout;
    // The label's text is what `SelectedNumber` reads back, so it must always hold the selected
    // window's number.
    number_ = new QLabel(QStringLiteral("1"), client);
    number_->setObjectName(QStringLiteral("lblWindowNumber"));
    number_->setAlignment(Qt::AlignCenter);
    number_->setFrameShape(QFrame::Box);
    number_->setAutoFillBackground(true);
    QPalette white = number_->palette();
    white.setColor(QPalette::Window, Qt::white);
    number_->setPalette(white);
    // The spinner runs upside down: its value is maximum minus the window number, so with 4
    // windows (range 0 to 5) window 1 is value 4 and window 4 is value 1.
    spinner_ = new QScrollBar(Qt::Vertical, client);
    spinner_->setObjectName(QStringLiteral("vscrWindowNumber"));
    spinner_->setFixedHeight(number_->sizeHint().height() + 8);
    selector->addWidget(number_, 1);
    selector->addWidget(spinner_);
    layout->addLayout(selector);
    panel_ = new ProjectPanel(client);
    layout->addWidget(panel_, 1);
    setWidget(client);

    // The buttons, a double click and the Delete key on an item are the
    // user's commands, through the gate: none starts while another command
    // runs.
    connect(draw_, &QPushButton::clicked, this, [this] {
        // Display replays the selected window as the project's Redraw command.
        StartUserCommand(CommandCall{.record = FindProjectCommand(ProjectRole::Redraw)}, [this] { cmdDraw_Click(); });
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        const CommandCall call{.record = FindProjectCommand(ProjectRole::ChangeGrid)};
        // `cmdAdd_Click` gets the same call, so its options dialog is the grid-change command's.
        StartUserCommand(call, [&] { cmdAdd_Click(call); });
    });
    connect(spinner_, &QScrollBar::valueChanged, this, [this](int value) {
        // `SelectWindow` sets the spinner itself; without this check that change would select the
        // window a second time.
        if (selecting_) return;
        // The extra steps at each end clamp to the nearest window: with 4 windows, value 5 is
        // clamped to 4 and gives window 1, and value 0 is clamped to 1 and gives window 4.
        value = std::clamp(value, 1, std::max<int>(WindowCount, 1));
        SelectWindow(static_cast<qint16>(spinner_->maximum() - value));
    });
    // An item's box and its change go by the item's first command. A box
    // the gate refuses keeps its mark (the window's input gate refuses the
    // click before the box sees it; a key that reached it is undone here).
    connect(panel_, &ProjectPanel::ItemClicked, this, [this](int index, bool checked) {
        if (!StartUserCommand(itemCall(index), [&] { ItemClicked(index, checked); }))
            if (QCheckBox *box = panel_->chkLegend(index)) box->setChecked(!checked);
    });
    connect(panel_, &ProjectPanel::ItemDoubleClicked, this, [this](int index) {
        StartUserCommand(itemCall(index), [&] { ItemChange(index); });
    });
    connect(panel_, &ProjectPanel::ItemDeleteKey, this, [this](int index) {
        StartUserCommand(CommandCall{.record = FindProjectCommand(ProjectRole::DeleteItem)}, [&] {
            ProjectRemove(index);
            ProjectChanged = true;
        });
    });
    connect(panel_, &ProjectPanel::ItemHovered, this, [](int index) {
        // Hovering over an item shows its caption in the notify panel, but only when a
        // status-panel setter is installed.
        if (statusPanels->setText) statusPanels->setText(kPanelNotify, ShownName(ItemCaptions.value(index)));
    });
}

// A window deleted without going through `closeEvent` still releases its display windows and the
// shared project state.
FormProject::~FormProject() {
    if (!unloaded_) Unload();
}

// An index outside the items gives a call with an empty name; otherwise the item's heading text
// names the command that the gate judges.
CommandCall FormProject::itemCall(int index) const {
    const QString first = index >= 0 && index < model_.ItemCount() ? model_.Item(index).HeadingText : QString();
    return CommandCallOf(first, QString());
}

// Null when the hook holds no window, or holds a window that is not a project window.
FormProject *FormProject::Current() { return dynamic_cast<FormProject *>(*projectWindowHook); }

// Counts nested work: `Form_Load`, `ProjectOpenWindows` and `Tile` each hold one, so in a load
// they stack three deep, and only the end of the outermost, bringing the count back to 0, carries
// out a deletion that `closeEvent` deferred.
FormProject::Work::Work(FormProject &form) : form_(form) { ++form_.working_; }

FormProject::Work::~Work() {
    if (--form_.working_ == 0 && form_.deleteWhenDone_) form_.deleteLater();
}

// Returns null when the window was closed during its own load, so the caller never gets a window
// that has already unloaded.
FormProject *FormProject::Load(ProjectHost &host, const ProjectRequest &request) {
    auto *created = new FormProject(host, nullptr);
    // Added to the area before loading, since the load sizes it from the area's viewport and tiles
    // the grid inside it.
    host.ProjectArea()->addSubWindow(created);
    const QPointer<FormProject> form(created);
    form->Form_Load(request);
    return form && !form->unloaded_ ? form.data() : nullptr;
}

void FormProject::Form_Load(const ProjectRequest &request) {
    // Each pass of events may close the window (its title bar's button):
    // the load then ends there.
    const Work work(*this);
    try {
        QMdiArea *area = host_.ProjectArea();
        // The width comes from the preferences (200 pixels when unset); the height fills the
        // area's viewport.
        const int width = Preferences.PrjWidth > 0 ? Preferences.PrjWidth : kDefaultWidth;
        setGeometry(0, 0, width, area->viewport()->height());
        // `ProjectReady` stays false until the load ends, so no command is offered as a new item
        // meanwhile.
        ProjectOpen = true;
        ProjectReady = false;
        *projectWindowHook = this;
        show();
        // Lets the window paint; any such pass may close it, hence the `unloaded_` check after
        // each one.
        QCoreApplication::processEvents();
        if (unloaded_) return;
        qint16 across = 1;
        qint16 down = 1;
        if (request.open) {
            // Named from the folder current now: the load makes the
            // project's own folder current before it reads the file.
            PrjName = request.file.trimmed().isEmpty() ? request.file : QFileInfo(request.file).absoluteFilePath();
            ProjectSetCaption(QString(), PrjName);
            across = request.across;
            down = request.down;
        } else {
            setWindowTitle(GetText(kTextNewProject));
        }
        // The grid holds across times down windows, for example 2 by 3 gives 6; `PrjWindows` keeps
        // that count as text.
        PrjWindowsAcross = ClampGridSide(across);
        PrjWindowsDown = ClampGridSide(down);
        const qint16 count = static_cast<qint16>(PrjWindowsAcross * PrjWindowsDown);
        PrjWindows = QString::number(count);
        QCoreApplication::processEvents();
        if (unloaded_) return;
        // Fails when the count exceeds `kMaxProjectWindows`, when the host gives no new window, or
        // when the window closed meanwhile; only the first two cases fall back to a single window.
        if (!ProjectOpenWindows(count) && !unloaded_) {
            // A refused grid still leaves the project one window to work in.
            PrjWindowsAcross = PrjWindowsDown = 1;
            PrjWindows = QStringLiteral("1");
            ProjectOpenWindows(1);
        }
        QCoreApplication::processEvents();
        if (unloaded_) return;
        if (request.open) {
            // The project's own directory becomes current: the files that
            // its items name relatively are found beside it.
            const QString directory = QFileInfo(PrjName).absolutePath();
            // The current folder changes only when the project's folder exists.
            if (QFileInfo(directory).isDir()) QDir::setCurrent(directory);
            ReadProject(PrjName);
            QCoreApplication::processEvents();
            if (unloaded_) return;
        }
        // The current command ends before the project is marked ready; a selected number of 0 (a
        // label that is not a number) becomes window 1.
        EndCurrentCommand();
        ProjectReady = true;
        SelectWindow(std::max<qint16>(SelectedNumber(), 1));
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.Form_Load"));
    }
}

// Reads a project file into `model_` and rebuilds the panel. When the read succeeds and finds
// items, it replays every window in turn, then selects window 1. The wait cursor and the disabled
// window keep input out during the read, and both are restored after the try on the success and
// the failure path alike.
void FormProject::ReadProject(const QString &path) {
    const Work work(*this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    try {
        // The model is given the current window count before the read.
        model_.SetWindowCount(WindowCount);
        const bool read = ProjectRead(path, model_);
        RebuildPanel();
        QCoreApplication::processEvents();
        if (read && model_.ItemCount() > 0)
            for (qint16 n = 1; n <= WindowCount && !unloaded_; ++n) {
                SelectWindow(n);
                ProjectRedraw();
            }
        SelectWindow(1);
    } catch (const std::exception &e) {
        // While a request is served, the failure goes through `ErrorMessage`; otherwise the user
        // sees a warning box.
        if (ServingRequest())
            ErrorMessage(text(e), QStringLiteral("FormProject.ProjectRead"));
        else
            QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("FormProject.ProjectRead"), text(e));
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

// A label text that is not a number reads as 0.
qint16 FormProject::SelectedNumber() const { return static_cast<qint16>(number_->text().toInt()); }

// Numbers are 1-based. The result is null for a number out of range, for a window already deleted
// (the `QPointer` clears itself), and for one that has unloaded.
FormSub *FormProject::WindowOf(int number) const {
    if (number < 1 || number > windows_.size()) return nullptr;
    // A window closed while it still ends a command of its own is gone.
    FormSub *form = windows_[number - 1].data();
    return form != nullptr && !form->Unloaded() ? form : nullptr;
}

// Starts from all boxes unchecked, one per item, and loads the checks that the current window
// stored.
void FormProject::RebuildPanel() {
    panel_->Rebuild(model_);
    std::vector<bool> checked(static_cast<std::size_t>(model_.ItemCount()), false);
    model_.LegendSettingsLoad(CurrentWindow + 1, checked);
    panel_->SetChecked(checked);
}

// ---------------------------------------------------------------------------
// Windows

bool FormProject::ProjectOpenWindows(qint16 requested) {
    const Work work(*this);
    try {
        // The limit is checked before anything changes, so a refused grid leaves the windows and
        // the model as they were.
        if (requested > kMaxProjectWindows) {
            ErrorMessage(GetText(kTextTooManyWindows));
            return false;
        }
        // A request of 0 or less still opens one window.
        WindowCount = std::max<qint16>(requested, 1);
        // Shrinking closes the surplus windows from the end, so windows 1 to `WindowCount` keep
        // their numbers; `ProjectOpen` is false only around each close.
        while (windows_.size() > WindowCount) {
            const QPointer<FormSub> surplus = windows_.takeLast();
            ProjectOpen = false;
            if (surplus) surplus->close();
            ProjectOpen = true;
        }
        model_.SetWindowCount(WindowCount);
        // Changing the range can move the value and emit `valueChanged`; blocking the signals
        // keeps that from selecting a window.
        spinner_->blockSignals(true);
        spinner_->setRange(0, WindowCount + 1);
        spinner_->blockSignals(false);
        while (windows_.size() < WindowCount) {
            // The registry lets events run: this window may close meanwhile,
            // and the new one may be gone.
            const QPointer<FormSub> form(host_.ProjectNewWindow());
            // When the host gives no window, the ones opened so far stay in `windows_`.
            if (form == nullptr) return false;
            if (unloaded_) {
                // Not one of the windows the closing closed: it goes too.
                form->close();
                return false;
            }
            windows_.append(form);
        }
        Tile();
        return !unloaded_;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.ProjectOpenWindows"));
        return false;
    }
}

// Places each window in its cell of the grid, which is computed from the area's size, this
// window's width and the grid sides. `showNormal` comes first so that a minimised or maximised
// window takes its cell. Windows beyond the cells that were computed are left where they are.
void FormProject::Tile() {
    const Work work(*this);
    const QSize area = host_.ProjectArea()->viewport()->size();
    const std::vector<ProjectCell> cells =
        ProjectGridCells(area.width(), area.height(), width(), PrjWindowsAcross, PrjWindowsDown, WindowCount);
    for (qsizetype k = 0; k < windows_.size() && k < static_cast<qsizetype>(cells.size()); ++k) {
        const ProjectCell &cell = cells[static_cast<std::size_t>(k)];
        if (FormSub *form = windows_[k].data()) {
            form->showNormal();
            form->setGeometry(cell.left, cell.top, cell.width, cell.height);
        }
        QCoreApplication::processEvents();
        if (unloaded_) return;
    }
}

// The cells depend on this window's width, so the grid is tiled again after every resize.
void FormProject::SetProjectWidth(int pixels) {
    resize(pixels, height());
    Tile();
}

// Makes a window the selected one: it updates the label, the spinner, the panel's checks for that
// window, `CurrentWindow` (0-based), and the active sub-window. For example, with 3 windows a
// request for 7 is clamped to 3, `CurrentWindow` becomes 2 and the spinner value becomes 4 - 3 =
// 1.
void FormProject::SelectWindow(qint16 number) {
    if (selecting_) return;
    const QScopedValueRollback<bool> guard(selecting_, true);
    try {
        number = std::clamp<qint16>(number, 1, std::max<qint16>(WindowCount, 1));
        number_->setText(QString::number(number));
        spinner_->setValue(spinner_->maximum() - number);
        // The panel's current checks are the starting point that `LegendSettingsLoad` fills in
        // with the selected window's stored checks.
        std::vector<bool> checked = panel_->Checked();
        model_.LegendSettingsLoad(number, checked);
        panel_->SetChecked(checked);
        CurrentWindow = static_cast<qint16>(number - 1);
        if (FormSub *form = WindowOf(number)) {
            host_.ProjectArea()->setActiveSubWindow(form);
            form->setFocus();
        }
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.vscrWindowNumber.Change"));
    }
}

// Unlike `SelectWindow`, a number out of range is ignored rather than clamped.
void FormProject::SetWindowNumber(qint16 number) {
    if (number > 0 && number <= WindowCount) SelectWindow(number);
}

// Lets the user change the grid through the command's options dialog, whose choices are read back
// from `PrjWindowsAcross` and `PrjWindowsDown`. Declining changes nothing. On growth, the new
// windows get fresh legend settings: going from 2 windows to 6 initialises windows 3 to 6. The
// last window is then selected.
void FormProject::cmdAdd_Click(const CommandCall &call) {
    const Work work(*this);
    try {
        ProjectReady = false;
        const qint16 previous = static_cast<qint16>(windows_.size());
        const qint16 oldAcross = PrjWindowsAcross;
        const qint16 oldDown = PrjWindowsDown;
        if (!SelectOptions(call)) {
            ProjectReady = true;
            return;
        }
        PrjWindowsAcross = ClampGridSide(PrjWindowsAcross);
        PrjWindowsDown = ClampGridSide(PrjWindowsDown);
        const qint16 count = static_cast<qint16>(PrjWindowsAcross * PrjWindowsDown);
        if (!ProjectOpenWindows(count)) {
            // Refused: the project keeps its grid and its windows.
            PrjWindowsAcross = oldAcross;
            PrjWindowsDown = oldDown;
            ProjectReady = true;
            return;
        }
        PrjWindows = QString::number(count);
        if (WindowCount > previous) model_.LegendSettingsInit(previous + 1, WindowCount);
        QCoreApplication::processEvents();
        if (unloaded_) return;
        SelectWindow(WindowCount);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.cmdAdd.Click"));
    }
    // Readiness comes back on every path except one where the window closed.
    if (!unloaded_) ProjectReady = true;
}

// Closes the selected display window. The model drops that window, so the ones after it move down
// one number (closing 2 of 4 makes 3 and 4 into 2 and 3), and every remaining window is then
// selected and replayed in turn.
void FormProject::ProjectCloseWindow() {
    const Work work(*this);
    try {
        CurrentFunction.clear();
        const int closed = CurrentWindow + 1;
        if (closed < 1 || closed > windows_.size()) return;
        const QPointer<FormSub> form = windows_.takeAt(closed - 1);
        ProjectClosingWindow = true;
        if (form) form->close();
        ProjectClosingWindow = false;
        model_.RemoveWindow(closed);
        WindowCount = static_cast<qint16>(windows_.size());
        spinner_->blockSignals(true);
        spinner_->setRange(0, WindowCount + 1);
        spinner_->blockSignals(false);
        Tile();
        ProjectReady = false;
        for (qint16 n = 1; n <= WindowCount && !unloaded_; ++n) {
            SelectWindow(n);
            if (model_.ItemCount() > 0) ProjectRedraw();
        }
    } catch (const std::exception &e) {
        // The flag is reset here too, so a close that throws does not leave it set.
        ProjectClosingWindow = false;
        ErrorMessage(text(e), QStringLiteral("FormProject.ProjectCloseWindow"));
    }
    if (!unloaded_) ProjectReady = true;
}

// ---------------------------------------------------------------------------
// Replay

void FormProject::cmdDraw_Click() {
    const Work work(*this);
    ProjectReady = false;
    // The selected window's checks are stored before the replay so that later selections see them.
    model_.LegendSettingsSave(SelectedNumber(), panel_->Checked());
    ProjectRedraw();
    QCoreApplication::processEvents();
    if (!unloaded_) ProjectReady = true;
}

// Replays the checked items into the current window. It first resets the window, then sends each
// command of each checked item to it through its `LabelBox`. Placeholders are filled from the
// choice stored for this window and item; a missing or unfillable choice, or a command that fails
// to parse, stops the whole replay at that point.
void FormProject::ProjectRedraw() {
    const Work work(*this);
    try {
        if (model_.ItemCount() == 0) {
            ShowMessage(QApplication::applicationName(), GetText(kTextNothing), MessageIcon::None);
            return;
        }
        const int n = CurrentWindow + 1;
        FormSub *form = WindowOf(n);
        if (form == nullptr) return;
        host_.ProjectArea()->setActiveSubWindow(form);
        form->LabelBox(CommandCall{.record = FindProjectCommand(ProjectRole::ResetWindow)});
        const std::vector<bool> checked = panel_->Checked();
        for (int item = 0; item < model_.ItemCount(); ++item) {
            // Items past the end of the check list count as unchecked.
            if (item >= static_cast<int>(checked.size()) || !checked[static_cast<std::size_t>(item)]) continue;
            const ProjectRow row = model_.Item(item);
            const QString choices = model_.Choice(n, item);
            QString list = row.FunctionList;
            while (!list.isEmpty()) {
                // Each command of the item is handed to the window as a call.
                QString name;
                QString parameters;
                if (!ParseFunctionAndParameters(list, name, parameters)) return;
                // The test covers the whole list, so when any command of an item holds a
                // placeholder, every command of that item needs the window's choice.
                if (HoldsPlaceholder(row.FunctionList)) {
                    if (choices.isEmpty()) {
                        ErrorMessage(GetText(kTextNotAssigned));
                        return;
                    }
                    // A command whose placeholders could not all be filled
                    // is not run.
                    if (!FillVariables(choices, parameters)) return;
                }
                // The legend title is set before each command when the `ShowLegends` preference is
                // "Y" or `LegendFlag` is set.
                if (isYes(Preferences.ShowLegends) || LegendFlag)
                    LegTitle = ProjectLegendTitle(row.Descriptor, choices);
                // The window is looked up again before each command, since an earlier command may
                // have closed it.
                form = WindowOf(n);
                if (form == nullptr || unloaded_) return;
                form->LabelBox(CommandCallOf(name, ItemParameterFields(parameters)));
            }
        }
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.ProjectRedraw"));
    }
}

// ---------------------------------------------------------------------------
// The command channel

void FormProject::LabelBox(const CommandCall &call) {
    const QString name = call.name();
    if (name.isEmpty()) return;
    try {
        switch (call.record->project) {
            case ProjectRole::CloseWindow:
                if (qobject_cast<FormSub *>(host_.ProjectArea()->activeSubWindow()) == nullptr) return;
                if (WindowCount < 2)
                    ErrorMessage(GetText(kTextLastWindow), QStringLiteral("FormProject"));
                else
                    ProjectCloseWindow();
                return;
            case ProjectRole::Save:
                PrjName = veldra::commands::optionValueOf(call.parameters, 1);
                Save();
                return;
            case ProjectRole::DeleteItem: {
                const int index = panel_->FocusedItem();
                if (index >= 0) ProjectRemove(index);
                ProjectChanged = true;
                return;
            }
            case ProjectRole::Redraw:
                ProjectReady = false;
                ProjectRedraw();
                ProjectReady = true;
                return;
            default:
                break;
        }
        // While `ProjectReady` is false (during a load, a replay or a grid change), no command is
        // offered as an item.
        if (ProjectReady) {
            const QString descriptor = askDescriptor(GetText(kTextAddPrompt), GetText(kTextAddTitle));
            if (!descriptor.trimmed().isEmpty() &&
                model_.ProjectAdd(descriptor, name + QStringLiteral(",\"") + call.parameters + u'"')) {
                // The existing checks are saved before the rebuild and put back after it, so
                // adding an item does not reset them.
                const std::vector<bool> checked = panel_->Checked();
                model_.LegendSettingsAdd();
                RebuildPanel();
                panel_->SetChecked(checked);
                ProjectChanged = true;
            }
        }
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.LabelBox.Change"));
    }
}

// The `PrjSettings` preference decides what `ProjectSave` is told about the settings.
bool FormProject::Save() { return ProjectSave(PrjName, model_, isYes(Preferences.PrjSettings)); }

void FormProject::ProjectSetCaption(const QString &caption, const QString &path) {
    QString drive, directory, name, extension;
    // Separators are turned into backslashes before the file name is parsed into its drive,
    // folder, name and extension.
    ParseFileName(QDir::toNativeSeparators(path).replace(u'/', u'\\'), drive, directory, name, extension);
    // While a project is open, a file whose extension is not .PRJ (in any case) leaves the title
    // as it is.
    if (extension.toUpper() != QLatin1String(".PRJ") && ProjectOpen) return;
    setWindowTitle(caption.isEmpty() ? ShownCaption(QString(), name)
                                     : ShownCaption(QString(), name) + ShownCaption(QStringLiteral(" - "), caption));
}

// ---------------------------------------------------------------------------
// Items

void FormProject::ProjectRemove(int index) {
    // Asks before deleting an item. The checks are stored before the question, so they survive a
    // No. On Yes, the item's own check is removed from the list so that the others keep theirs:
    // checks [on, off, on] with item 1 removed become [on, on].
    try {
        if (index < 0 || index >= model_.ItemCount()) return;
        model_.LegendSettingsSave(SelectedNumber(), panel_->Checked());
        if (!askOkCancel(GetText(kTextDeleteItem), GetText(kTextDeleteTitle))) return;
        std::vector<bool> checked = panel_->Checked();
        checked.erase(checked.begin() + index);
        model_.RemoveItem(index);
        panel_->Rebuild(model_);
        panel_->SetChecked(checked);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.ProjectRemove"));
    }
}

void FormProject::ItemChange(int index) {
    // Walks the item's commands and shows each one's options dialog, then rebuilds the list from
    // the results, joined with ", ". A command that fails to parse ends the walk before anything
    // is stored, so the item stays as it was.
    try {
        if (index < 0 || index >= model_.ItemCount()) return;
        QString list = model_.Item(index).FunctionList;
        QStringList commands;
        // A command without a quoted parameter text keeps that of the
        // command before it.
        QString parameters;
        while (!list.isEmpty()) {
            QString name;
            if (!ParseFunctionAndParameters(list, name, parameters)) return;
            // The dialog shows the command's values as the item stores them;
            // OK gives the item the values the dialog gathered, Cancel keeps
            // the stored ones.
            GetOptionsParameters(CommandCallOf(name, parameters));
            if (const std::optional<CommandCall> gathered = SelectOptions(CommandCallOf(name, QString()))) {
                ProjectChanged = true;
                parameters = gathered->parameters;
            }
            commands.append(name + QStringLiteral(",\"") + parameters + u'"');
        }
        model_.Item(index).FunctionList = commands.join(QStringLiteral(", "));
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.ItemChange"));
    }
}

void FormProject::ItemClicked(int index, bool checked) {
    // Checking an item whose commands hold placeholders opens the chooser, but only when the
    // placeholders give it rows; unchecking never does. An empty choice clears the box again,
    // while a choice is stored, without leading blanks, for this window and item. In every case
    // the selected window's checks are then stored.
    try {
        if (index < 0 || index >= model_.ItemCount()) return;
        const ProjectRow row = model_.Item(index);
        const int n = CurrentWindow + 1;
        if (checked && HoldsPlaceholder(row.FunctionList)) {
            const QString parameters = allParameters(row.FunctionList);
            if (!VariableChooser(parameters).Rows().isEmpty()) {
                // Beside the item panel, level with its top.
                const QPoint beside = panel_->mapToGlobal(QPoint(panel_->width() + kChooserGap, 0));
                // The chooser starts from the stored choice and can save the project through the
                // callback it is given.
                const QString chosen = ChooseVariables(
                    this, row.Descriptor, parameters, model_.Choice(n, index), [this] { Save(); }, beside);
                if (chosen.isEmpty()) {
                    if (QCheckBox *box = panel_->chkLegend(index)) box->setChecked(false);
                } else {
                    model_.SetChoice(n, index, withoutLeadingBlanks(chosen));
                }
            }
        }
        model_.LegendSettingsSave(SelectedNumber(), panel_->Checked());
        // Only when the `PrjSettings` preference is "Y" does a change of checks count as a change
        // to the project.
        if (isYes(Preferences.PrjSettings)) ProjectChanged = true;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.LegendSettingsSave"));
    }
}

// ---------------------------------------------------------------------------
// Closing

bool FormProject::QueryUnload() {
    // An unchanged project closes without a question. On Yes, the Save options dialog gathers the
    // name; a declined dialog keeps the window open, and the window closes only if the save
    // cleared `ProjectChanged`.
    if (!ProjectChanged) return true;
    // Yes saves as File Save Project does, asking its name: the project
    // closes once it is saved (ProjectChanged cleared).
    return veldra::commands::CloseAfterQuestion({.text = GetText(kTextChanged) + NewLine() + GetText(kTextSaveChanges),
                                                 .title = GetText(kTextCloseTitle),
                                                 .routine = QStringLiteral("FormProject.Unload")},
                                                [this] {
                                                    const std::optional<CommandCall> gathered = SelectOptions(
                                                        CommandCall{.record = FindProjectCommand(ProjectRole::Save)});
                                                    if (!gathered) return false;
                                                    LabelBox(*gathered);
                                                    return !ProjectChanged;
                                                });
}

void FormProject::Unload() {
    // Set first, so that every loop and event pass still running stops at its next check.
    unloaded_ = true;
    try {
        ProjectOpen = false;
        ProjectReady = false;
        // Legend settings for all windows are reset.
        model_.LegendSettingsInit(1, WindowCount);
        // The list is copied and cleared before any window closes, so `WindowOf` finds no window
        // while they close.
        const QList<QPointer<FormSub>> windows = windows_;
        windows_.clear();
        for (const QPointer<FormSub> &form : windows)
            if (form) form->close();
        ProjectVariables.clear();
        ItemCaptions.clear();
        // The hook is cleared only when it still points to this window.
        if (*projectWindowHook == this) *projectWindowHook = nullptr;
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormProject.Unload"));
    }
}

void FormProject::closeEvent(QCloseEvent *event) {
    // The user's own close (its title bar's button, its menu, its key)
    // closes the project with its display windows, as File Close does:
    // through the gate as that command. The program closes it through
    // CloseProject.
    if (!unloaded_ && !programCloses && !UserMayStart(FindCommand(CommandId::FileClose))) {
        event->ignore();
        return;
    }
    if (!unloaded_) {
        if (!QueryUnload()) {
            event->ignore();
            return;
        }
        Unload();
    }
    // Work of its own still runs (its load, a replay): the window goes once
    // that has returned.
    if (working_ > 0) {
        // Turning off delete-on-close keeps the base close from deleting the window under the work
        // frames still using it; the last `Work` to end deletes it instead.
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteWhenDone_ = true;
    }
    QMdiSubWindow::closeEvent(event);
}

void FormProject::keyPressEvent(QKeyEvent *event) {
    // The window's menu shows Ctrl+F4 for its close, but takes the key as a
    // shortcut only where the desktop's keys bind it (not on an X display
    // without a desktop's key scheme): a key that no shortcut took reaches
    // the window here, and closes it as its close button does.
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_F4)) {
        event->accept();
        close();
        return;
    }
    QMdiSubWindow::keyPressEvent(event);
}

// Closes the project window as the program, with `programCloses` set only for the call to `close`.
// Returns true when no project window remains afterwards, and false when, for example, the save
// question kept it open.
bool CloseProject() {
    if (FormProject *project = FormProject::Current()) {
        const QScopedValueRollback<bool> program(programCloses, true);
        project->close();
    }
    return FormProject::Current() == nullptr;
}
