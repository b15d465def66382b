#include "display/form_sub.h"

#include "display/command_list.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/project_hook.h"
#include "display/window_fonts.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/running_command.h"
#include "core/shown_name.h"
#include "core/status_panels.h"

#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "commands/running_call.h"
#include "commands/split_params.h"
#include "commands/user_command.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QStyle>
#include <QTableWidget>

#include <array>
#include <exception>
#include <utility>

namespace {

constexpr qint16 kTextCloseFromProject = 8361;
constexpr qint16 kTextTextChanged = 8360;
constexpr qint16 kTextSaveChanges = 8240;
constexpr qint16 kTextSaveTextTitle = 8362;

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The text file of a text window: the file of the last command of its list
// that loads or saves a text (whose record has a text file's fields).
QString textFileOf(const QStringList &list) {
    QString file;
    for (const QString &item : list) {
        QString name;
        QString parameters;
        if (!SplitCommandListItem(item, name, parameters)) break;
        const CommandCall call = CommandCallOf(name, parameters);
        const veldra::commands::OptionSetDef *fields = call.record != nullptr ? call.record->fields : nullptr;
        if (fields == &option_sets::fileOpenText || fields == &option_sets::fileSaveText)
            file = veldra::commands::optionValueOf(parameters, 1);
    }
    return file;
}

}  // namespace

FormSub::FormSub(FormSubHost *host, QWidget *parent) : QMdiSubWindow(parent), host_(host) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormSub"));
    setFont(ChildWindowFont());
    client_->setObjectName(QStringLiteral("client"));
    mapBox_->setCursor(Qt::CrossCursor);
    textBox_->setObjectName(QStringLiteral("TextBox"));
    textBox_->setFont(TextBoxFont());
    textBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textBox_->hide();
    gridBox_->setObjectName(QStringLiteral("GridBox"));
    gridBox_->hide();
    connect(textBox_, &QPlainTextEdit::textChanged, this, [this] { files_.setTextChanged(true); });
    client_->installEventFilter(this);
    // The picture takes the keys typed into the window (the film's keys).
    mapBox_->setFocusPolicy(Qt::StrongFocus);
    mapBox_->installEventFilter(this);
    setWidget(client_);
    mouse_.Init(mouseTarget_);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) FormActivate();
    });
    try {
        legend_.LegendAreaInit();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form.Load"));
    }
    files_.setTextChanged(false);
}

FormSub::~FormSub() {
    // Whatever engine window the window holds now goes with it: the engine
    // must not keep this canvas. That is the engine window of a window that
    // goes without closing (with the main window), of one that closed while
    // a command of its own drew into it, and any that a command gave the
    // window after it unloaded.
    if (identity_.DisplayId > 0) {
        try {
            ReleaseEngineWindow();
        } catch (const std::exception &) {
            // The engine is gone already; nothing holds the canvas then.
        }
    }
}

void FormSub::SetClientSize(const QSize &size) {
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    resize(size.width() + 2 * frame, size.height() + title + frame);
}

// ---------------------------------------------------------------------------
// Caption and number

void FormSub::ChangeWindowID(qint16 TheNumber) {
    WindowNumber = TheNumber;
    rebuildCaption();
}

void FormSub::SetWindowCaption(const QString &label, const QString &file) {
    // A file's name, or a film frame's caption from its list, is shown as
    // one line: the caption, the Window menu and a print's name show it.
    if (!file.isEmpty())
        WindowLabel = ShownName(ParseFileNameFor(QStringLiteral("FILE"), file));
    else if (!label.isEmpty())
        WindowLabel = ShownName(label);
    rebuildCaption();
}

void FormSub::CommandsDone() {
    // A window that closed while its command ran goes now (closeEvent kept
    // it).
    if (deleteWhenDone_)
        deleteLater();
    else
        resize_.CommandsDone();
}

QList<WindowZoom::Peer> FormSub::zoomPeers() const {
    QList<WindowZoom::Peer> peers;
    if (host_ == nullptr) return peers;
    for (const QPointer<FormSub> &window : host_->SubWindows())
        peers.append({window.data(), window.isNull() ? nullptr : &window->zoom_});
    return peers;
}

void LinkGraphWindows(FormSub &source, FormSub &graph, bool imageSeries) {
    LinkGraphWindows(source.graph(), graph.graph(), imageSeries);
}

void FormSub::rebuildCaption() { setWindowTitle(QString::number(WindowNumber) + QStringLiteral(" - ") + WindowLabel); }

// ---------------------------------------------------------------------------
// Closing without questions

void FormSub::Discard() {
    unload();
    close();
}

// ---------------------------------------------------------------------------
// Engine window, reset and legend column

void FormSub::InitWindow() {
    try {
        mapBox_->Cls();
        QCoreApplication::processEvents();
        textBox_->clear();
        files_.setTextChanged(false);
        if (identity_.DisplayId > 0) {
            MVD5(DisplayWindowSelect)(identity_.DisplayId);
            MVD5(DisplayWindowDumpFeatures)();
            WindowInit(
                *mapBox_, 0, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
            MVD5(DisplayWindowClearScale)();
        }
        ClearNotify();
        ClearStatusPanels();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.InitWindow"));
    }
}

void FormSub::InitWindowStructure() {
    try {
        qint16 &id = identity_.DisplayId;
        if (id <= 0) {
            id = WindowInit(
                *mapBox_, 1, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
            if (id > 0) {
                MVD5(DisplayWindowSelect)(id);
                MVD5(DisplayWindowInitFeatures)();
            }
        } else {
            // The window's own engine window is the one the next call draws in.
            MVD5(DisplayWindowSelect)(id);
        }
        WindowCurrent = id;
        ClearNotify();
        ClearStatusPanels();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.InitWindowStructure"));
    }
}

void FormSub::ReleaseEngineWindow() {
    if (identity_.DisplayId <= 0) return;
    const qint16 id = std::exchange(identity_.DisplayId, qint16(0));
    executor_.ForgetSnapshot();
    leaveCurrent(id);
    MVD5(DisplayWindowSelect)(id);
    MVD5(DisplayWindowDumpFeatures)();
    MVD5(DisplayWindowDump)(id);
}

void FormSub::leaveCurrent(std::optional<qint16> freed) {
    if (!freed || WindowCurrent == *freed) WindowCurrent = -1;
}

void FormSub::ShowPicture(bool picture) {
    mapBox_->setVisible(picture);
    textBox_->setVisible(!picture);
    gridBox_->hide();
}

// ---------------------------------------------------------------------------
// Activation, resize, closing

QPointer<FormSub> &FormSub::lastActivated() {
    static QPointer<FormSub> window;
    return window;
}

void FormSub::FormActivate() {
    // Made active while a drawing into another engine window lets events
    // run (that window closed, say): selecting this one's now would turn
    // that drawing into it. The activation is put off, never dropped: it is
    // carried out once the drawing's command has ended, if this window is
    // still the active one. The user's own activations (a click on the
    // window, a pick from the Window menu's list) wait at the gate while a
    // command runs (commands/input_gate.h, shell/window_menu_actions.cpp).
    if (EngineWindowHeld()) {
        // Not now: the status line says what runs.
        ShowBusyText();
        putOffActivation();
        return;
    }
    try {
        if (identity_.DisplayId >= 1) {
            MVD5(DisplayWindowSelect)(identity_.DisplayId);
            WindowCurrent = identity_.DisplayId;
            SelectedFeatures.clear();
            if (identity_.SubWinType == QLatin1String("Image") || identity_.SubWinType == QLatin1String("Map"))
                StatusFeature(QString(), {}, {}, 0);
        }
        // A window that becomes active again without another between (the
        // main window regaining the focus after a dialog, say) is no change
        // of window and records nothing.
        const bool changed = lastActivated() != this;
        lastActivated() = this;
        if (!ActivatedOnce) {
            ActivatedOnce = true;
        } else if (BatchMode == kBatchRecording && changed) {
            veldra::commands::ParamSlots values = veldra::commands::dummySlots();
            values[0] = &WindowNumber;
            veldra::commands::recordBatchCommand(CommandName(FindCommand(CommandId::WindowSelect)), 1, values);
        }
        const qint16 number = static_cast<qint16>(leadingNumber(windowTitle()));
        if (number > 0 && ProjectOpen)
            if (ProjectWindowHook *project = *projectWindowHook) project->SetWindowNumber(number);
        if (host_ != nullptr) host_->ButtonBarUpdate(identity_.SubWinType);
        // Only another window's activation forgets a digitizing command: the
        // main window regaining the focus from another program leaves it.
        if (changed) drawing_.PendingMapCommand.clear();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.FormActivate"));
    }
}

void FormSub::putOffActivation() {
    AfterCommands([self = QPointer<FormSub>(this)] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self && !self->unloaded_ && self->mdiArea() != nullptr &&
                    self->mdiArea()->activeSubWindow() == self)
                    self->FormActivate();
            },
            Qt::QueuedConnection);
    });
}

bool FormSub::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mapBox_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        return pictureClick(event) || QMdiSubWindow::eventFilter(watched, event);
    if (watched == mapBox_ && mouse_.PictureEvent(event)) return true;
    if (watched == client_ && event->type() == QEvent::Resize) resize_.Resized(*client_);
    // A replay left due while the window was hidden follows when it shows.
    if (watched == client_ && event->type() == QEvent::Show) resize_.Shown();
    if (watched == mapBox_ && event->type() == QEvent::KeyPress) film_.KeyDown(static_cast<QKeyEvent *>(event)->key());
    return QMdiSubWindow::eventFilter(watched, event);
}

bool FormSub::pictureClick(QEvent *event) {
    // A tool's action (a zoom, a legend placed, a feature selected) is a
    // command of the window's own, which the user starts: none starts inside
    // another (a refused click goes no further). Known by the command whose
    // tool it completes, the last of the list; a click without one selects
    // (View > Select).
    const QStringList &list = executor_.list().ListFunctions;
    QString name;
    QString parameters;
    CommandCall call{.record = FindCommand(CommandId::ViewSelect)};
    if (drawing_.MouseMode != 0 && !list.isEmpty() && SplitCommandListItem(list.last(), name, parameters))
        call = CommandCallOf(name, parameters);
    bool handled = true;
    StartUserCommand(call, [&] {
        const WindowExecutor::Hold hold(executor_);
        handled = mouse_.PictureEvent(event);
    });
    return handled;
}

bool FormSub::QueryUnload() {
    // A changed text asks by the rule of every window's close
    // (commands/close_question.h): Yes saves it as File Save Text does.
    if (identity_.SubWinType == QLatin1String("Text") && files_.textChanged() &&
        !veldra::commands::CloseAfterQuestion(
            {.text = GetText(kTextTextChanged) + QChar(u'\n') + GetText(kTextSaveChanges),
             .title = GetText(kTextSaveTextTitle),
             .routine = QStringLiteral("FormSub.Form_QueryUnload"),
             .withCancel = true},
            [this] { return saveText(); }))
        return false;
    if (ProjectOpen && !ProjectClosingWindow) {
        try {
            ShowMessage(QApplication::applicationName(), GetText(kTextCloseFromProject), MessageIcon::None);
        } catch (const std::exception &e) {
            ErrorMessage(text(e), QStringLiteral("FormSub.Form_QueryUnload"));
        }
        return false;
    }
    return true;
}

bool FormSub::saveText() {
    // The batch file of "Batch Edit", which the list does not keep.
    QString file = textFileOf(executor_.list().ListFunctions);
    if (file.isEmpty()) file = files_.textFile();
    const CommandRecord *saveText = FindCommand(CommandId::FileSaveText);
    CurrentFunction = CommandName(saveText);
    executor_.RunFunction(CommandCall{.record = saveText, .parameters = file});
    // A text that was not saved keeps its window.
    return !files_.textChanged();
}

void FormSub::closeEvent(QCloseEvent *event) {
    if (!unloaded_ && !QueryUnload()) {
        event->ignore();
        return;
    }
    // The window unloads before the area hands the activation on: the window
    // activated next then finds this one's engine window freed and the
    // registry renumbered, becomes the current one (in the engine too), and
    // a recording selects it by its new number after closing this one.
    unload();
    // A command or replay of the window still running (the engine lets
    // events run while it draws) goes on working on the window: it is
    // deleted once that is done (CommandsDone), not before.
    if (executor_.Running()) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteWhenDone_ = true;
    }
    QMdiSubWindow::closeEvent(event);
}

void FormSub::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // No replay from now on: the registry lets events run while the window
    // closes, and a replay due then would give it a new engine window.
    resize_.Stop();
    // Graph links on both sides.
    graph_.Unlink();
    // A film stops with its window.
    film_.Stop();
    // The engine window goes now, unless a command still draws into it: it
    // goes with the window then.
    try {
        if (!executor_.Running()) ReleaseEngineWindow();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Unload"));
    }
    ClearNotify();
    ClearStatusPanels();
    leaveCurrent(std::nullopt);
    // The File Close command's own closing records nothing: that command
    // recorded itself. Asked of the call running, not of the name the last
    // command left current.
    const CommandRecord *fileClose = FindCommand(CommandId::FileClose);
    if (BatchMode == kBatchRecording && fileClose != nullptr && RunningRecord() != fileClose)
        veldra::commands::recordBatchCommand(CommandName(fileClose), 0, veldra::commands::dummySlots());
    if (host_ != nullptr) host_->SubWinKill(WindowNumber);
}
