#include "display/form_sub.h"

#include "display/command_list.h"
#include "display/film_player.h"
#include "display/form_sub_mouse.h"
#include "display/key_codes.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/project_hook.h"
#include "display/window_commands.h"

#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/fonts.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/status_panels.h"

#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/split_params.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <exception>
#include <utility>

qint16 WindowCurrent = -1;

namespace {

constexpr qint16 kTextUnknownFunction = 8666;
constexpr qint16 kTextCloseFromProject = 8361;
constexpr qint16 kTextTextChanged = 8360;
constexpr qint16 kTextSaveChanges = 8240;
constexpr qint16 kTextSaveTextTitle = 8362;
constexpr int kLegendColumnChars = 12;

QString text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The font of the child window itself, in which the legend column is
// measured.
QFont windowFont() {
    QFont font(FontFamilyOnThisSystem(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// A font of its own for a control: every style is set, so that none comes
// from the window's bold font.
QFont plainFont(qreal pointSize) {
    QFont font(FontFamilyOnThisSystem(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(pointSize);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// The drawing font of the picture for legends.
QFont legendFont() { return plainFont(8); }

FormSub::SaveAnswer askSave(const QString &text, const QString &title) {
    // While a request is served no one answers: No, and the question goes
    // into the answer.
    if (ServingRequest()) {
        AnswerText += text + NewLine();
        return FormSub::SaveAnswer::No;
    }
    if (FormSub::saveQuestion) return FormSub::saveQuestion(text, title);
    switch (QMessageBox::question(
        QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return FormSub::SaveAnswer::Yes;
        case QMessageBox::No:
            return FormSub::SaveAnswer::No;
        default:
            return FormSub::SaveAnswer::Cancel;
    }
}

// The text file of a text window: the file of its last text load or save.
QString textFileOf(const QStringList &list) {
    QString file;
    for (const QString &item : list) {
        QString name;
        QString parameters;
        if (!SplitCommandListItem(item, name, parameters)) break;
        if (name == QLatin1String("File Open Text") || name == QLatin1String("File Retrieve Text") ||
            name == QLatin1String("File Save Text"))
            file = veldra::commands::optionValueOf(parameters, 1);
    }
    return file;
}

// Selects an engine window when the engine is there; nothing without it.
void selectEngineWindow(qint16 id) {
    if (id > 0) MVD5(DisplayWindowSelect)(id);
}

}  // namespace

FormSub::FormSub(FormSubHost *host, QWidget *parent) : QMdiSubWindow(parent), host_(host) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormSub"));
    setFont(windowFont());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    MapBox = new PictureBox(client_);
    MapBox->setCursor(Qt::CrossCursor);
    TextBox = new QPlainTextEdit(client_);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    TextBox->setFont(plainFont(8.25));
    TextBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    TextBox->hide();
    GridBox = new QTableWidget(client_);
    GridBox->setObjectName(QStringLiteral("GridBox"));
    GridBox->hide();
    connect(TextBox, &QPlainTextEdit::textChanged, this, [this] { TextChanged = true; });
    client_->installEventFilter(this);
    // The picture takes the keys typed into the window (the film's keys).
    MapBox->setFocusPolicy(Qt::StrongFocus);
    MapBox->installEventFilter(this);
    setWidget(client_);
    initMouseTools();
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) FormActivate();
    });
    try {
        LegendAreaInit();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form.Load"));
    }
    TextChanged = false;
}

FormSub::~FormSub() {
    // A window that goes without closing (with the main window) still gives
    // its engine window back: the engine must not keep this canvas.
    if (!unloaded_ && DisplayId > 0) {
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
    if (!file.isEmpty())
        WindowLabel = ParseFileNameFor(QStringLiteral("FILE"), file);
    else if (!label.isEmpty())
        WindowLabel = label;
    rebuildCaption();
}

void FormSub::rebuildCaption() { setWindowTitle(QString::number(WindowNumber) + QStringLiteral(" - ") + WindowLabel); }

// ---------------------------------------------------------------------------
// The command channel and the executor

void FormSub::LabelBox(const CommandCall &call) {
    lastRunFailed_ = false;
    // The command failed when it reported a failure while it ran, or when it
    // left the engine's failure flag set that was clear before it.
    bool flaggedBefore = false;
    try {
        flaggedBefore = MVD5(mvdErrorOK)() == 0;
    } catch (const Mvd5Missing &) {
    }
    const qint32 failuresBefore = DisplayFailures();
    RunFunction(call);
    if (DisplayFailures() != failuresBefore) lastRunFailed_ = true;
    try {
        if (MVD5(mvdErrorOK)() == 0) {
            if (!flaggedBefore) lastRunFailed_ = true;
            DisplayError();
        }
    } catch (const Mvd5Missing &) {
        // Without the display engine there is no engine error to report.
    }
}

void FormSub::Discard() {
    unload();
    close();
}

void FormSub::RunFunction(const CommandCall &call) {
    const QString routine = QStringLiteral("FormSub.RunFunction");
    if (executor) {
        if (!executor(*this, call)) {
            lastRunFailed_ = true;
            ErrorMessage(GetText(kTextUnknownFunction), routine);
        }
        if (host_ != nullptr) host_->ButtonBarUpdate(SubWinType);
        return;
    }
    // A replay due from a resize waits until the command is done.
    ++running_;
    const QScopedValueRollback<CommandCall> running(call_, call);
    const auto done = qScopeGuard([this] {
        if (--running_ == 0 && resizeRedrawDue_) queueResizeRedraw();
    });
    try {
        ClassifyFromLegend = false;
        const bool clearCoords = Replaying && DrawCoords.isEmpty();
        // A command without a record has no parameters to split; it is
        // reported below.
        if (call.record != nullptr) GetOptionsParameters(call);
        if (Replaying) takeItemImageWindow(call);
        // Whether the picture is what a replay of the list would draw: a
        // command run on top of it then leaves what a replay of the longer
        // list would draw. Redraw and Undo replay themselves.
        const WindowRun run = call.record != nullptr ? call.record->window : nullptr;
        const bool redraws = run == window_commands::viewRedraw || run == window_commands::editUndo;
        const bool covered = !Replaying && !redraws && snapshotCoversPicture();
        if (!Replaying && !redraws) snapshot_.valid = false;
        if (run == nullptr) {
            // Reported, and not kept: a replay would report it every time.
            lastRunFailed_ = true;
            ErrorMessage(GetText(kTextUnknownFunction), routine);
            runEnd(CommandCall(), clearCoords);
            snapshot_.valid = covered;
            return;
        }
        const qint32 failuresBefore = DisplayFailures();
        if (run(*this) == RunStep::Stop) return;
        const bool clean = DisplayFailures() == failuresBefore;
        if (runEnd(call, clearCoords) && covered && clean) takeSnapshot();
    } catch (const std::exception &e) {
        lastRunFailed_ = true;
        MapBox->unsetCursor();
        ErrorMessage(text(e), routine);
    }
}

void FormSub::takeItemImageWindow(const CommandCall &call) {
    // A replayed load draws in the image window of its own item (an empty
    // field asks for the whole image), not in the one that the last load or
    // zoom of some other window left in the shared variables.
    const int first = ImageWindowField(call.name());
    if (first <= 0) return;
    QString *const window[] = {&ImgX1, &ImgY1, &ImgX2, &ImgY2};
    for (int k = 0; k < 4; ++k) {
        const QString field = veldra::commands::optionValueOf(call.parameters, first + k).trimmed();
        *window[k] = field.isEmpty() ? QStringLiteral("0") : field;
    }
}

bool FormSub::runEnd(const CommandCall &call, bool clearCoords) {
    QCoreApplication::processEvents();
    bool stored = false;
    const QString name = call.name();
    if (!name.isEmpty() && IsListedCommand(name) && !Replaying) {
        ListFunctions.append(CommandListItem(name, call.parameters));
        stored = true;
        if (ProjectOpen)
            if (ProjectWindowHook *project = *projectWindowHook)
                project->LabelBox(name + QChar(u',') + call.parameters);
    }
    EnableLegends(ListHoldsMap(ListFunctions));
    CurrentFunction.clear();
    CurrentParameters.clear();
    if (clearCoords) DrawCoords.clear();
    if (host_ != nullptr) host_->ButtonBarUpdate(SubWinType);
    return stored;
}

// ---------------------------------------------------------------------------
// Engine window, reset and legend column

void FormSub::InitWindow() {
    try {
        MapBox->Cls();
        QCoreApplication::processEvents();
        TextBox->clear();
        TextChanged = false;
        if (DisplayId > 0) {
            MVD5(DisplayWindowSelect)(DisplayId);
            MVD5(DisplayWindowDumpFeatures)();
            WindowInit(
                *MapBox, 0, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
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
        if (DisplayId <= 0) {
            DisplayId = WindowInit(
                *MapBox, 1, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
            if (DisplayId > 0) {
                MVD5(DisplayWindowSelect)(DisplayId);
                MVD5(DisplayWindowInitFeatures)();
            }
        } else {
            // The window's own engine window is the one the next call draws in.
            MVD5(DisplayWindowSelect)(DisplayId);
        }
        WindowCurrent = DisplayId;
        ClearNotify();
        ClearStatusPanels();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.InitWindowStructure"));
    }
}

void FormSub::ReleaseEngineWindow() {
    if (DisplayId <= 0) return;
    const qint16 id = std::exchange(DisplayId, qint16(0));
    snapshot_.valid = false;
    MVD5(DisplayWindowSelect)(id);
    MVD5(DisplayWindowDumpFeatures)();
    MVD5(DisplayWindowDump)(id);
}

void FormSub::LegendAreaInit() {
    if (Preferences.ShowLegends.toUpper() != QLatin1String("Y")) {
        LegendWidth = 0;
        LegendLeft = 0;
        LegendCursorY = 0;
        return;
    }
    MapBox->setFont(legendFont());
    const QFontMetrics metrics(windowFont());
    LegendCharWidth = static_cast<qint16>(metrics.horizontalAdvance(QLatin1Char('X')));
    LegendRowHeight = static_cast<qint16>(metrics.height());
    const int width = MapBox->width();
    LegendWidth = static_cast<qint16>(kLegendColumnChars * LegendCharWidth);
    if (LegendWidth > width / 2) LegendWidth = static_cast<qint16>(width / 2);
    LegendLeft = static_cast<qint16>(width - LegendWidth);
    LegendCursorY = 0;
}

void FormSub::EnableLegends(bool flag) {
    try {
        if (host_ != nullptr) host_->SetDrawLegendEnabled(flag);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.EnableLegends"));
    }
}

void FormSub::ShowPicture(bool picture) {
    MapBox->setVisible(picture);
    TextBox->setVisible(!picture);
    GridBox->hide();
}

void FormSub::SetMouseTool(qint16 prompt, qint16 mode, bool drawIcon) {
    SetNotify(GetText(prompt));
    CoordList.clear();
    MouseMode = mode;
    if (drawIcon) MapBox->setCursor(Qt::CrossCursor);
}

void FormSub::ResetMouseMode() {
    try {
        mouse_->Reset();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.ResetMouseMode"));
    }
}

// ---------------------------------------------------------------------------
// Activation, resize, closing

QPointer<FormSub> &FormSub::lastActivated() {
    static QPointer<FormSub> window;
    return window;
}

void FormSub::FormActivate() {
    try {
        if (DisplayId >= 1) {
            MVD5(DisplayWindowSelect)(DisplayId);
            WindowCurrent = DisplayId;
            SelectedFeatures.clear();
            if (SubWinType == QLatin1String("Image") || SubWinType == QLatin1String("Map"))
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
            veldra::commands::recordBatchCommand(QStringLiteral("Window Select"), 1, values);
        }
        const qint16 number = static_cast<qint16>(leadingNumber(windowTitle()));
        if (number > 0 && ProjectOpen)
            if (ProjectWindowHook *project = *projectWindowHook) project->SetWindowNumber(number);
        if (host_ != nullptr) host_->ButtonBarUpdate(SubWinType);
        // Only another window's activation forgets a digitizing command: the
        // main window regaining the focus from another program leaves it.
        if (changed) PendingMapCommand.clear();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.FormActivate"));
    }
}

bool FormSub::eventFilter(QObject *watched, QEvent *event) {
    if (watched == MapBox && mapBoxEvent(event)) return true;
    if (watched == client_ && event->type() == QEvent::Resize) Form_Resize();
    // A replay left due while the window was hidden follows when it shows.
    if (watched == client_ && event->type() == QEvent::Show && resizeRedrawDue_) queueResizeRedraw();
    if (watched == MapBox && event->type() == QEvent::KeyPress) {
        KeyPressed = true;
        LastKey = KeyCodeText(static_cast<QKeyEvent *>(event)->key());
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

namespace {

// The windows whose size changed and whose list is still to be replayed, in
// the order of their resizes; each one is listed once.
QList<QPointer<FormSub>> &resizedWindows() {
    static QList<QPointer<FormSub>> windows;
    return windows;
}

bool drawingResizedWindows = false;

}  // namespace

void FormSub::Form_Resize() {
    if (isMinimized()) return;
    try {
        const QSize before = MapBox->size();
        const QRect area(QPoint(0, 0), client_->size());
        MapBox->setGeometry(area);
        TextBox->setGeometry(area);
        GridBox->setGeometry(area);
        LegendAreaInit();
        if (MapBox->size() != before) resizeRedrawDue_ = true;
        if (resizeRedrawDue_) {
            // The list is replayed once the resize is over, from the event
            // loop: an arrangement resizes one window after the other, and a
            // replay (which lets pending events run) in the middle of it
            // would draw while the other windows are still moving. Several
            // resizes before the replay give one replay at the last size.
            queueResizeRedraw();
        } else if (ListFunctions.isEmpty() && !Replaying) {
            // Nothing drawn yet: the white picture is the empty list's.
            MapBox->Cls();
            takeSnapshot();
        }
        MapBox->update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}

void FormSub::queueResizeRedraw() {
    QList<QPointer<FormSub>> &due = resizedWindows();
    if (!due.contains(this)) due.append(QPointer<FormSub>(this));
    QMetaObject::invokeMethod(qApp, &FormSub::drawResizedWindows, Qt::QueuedConnection);
}

void FormSub::drawResizedWindows() {
    // One window at a time: a replay lets events run, and a window resized
    // meanwhile joins the end of the list instead of replaying inside it.
    if (drawingResizedWindows) return;
    drawingResizedWindows = true;
    QList<QPointer<FormSub>> &due = resizedWindows();
    while (!due.isEmpty()) {
        const QPointer<FormSub> form = due.takeFirst();
        if (form) form->redrawAfterResize();
    }
    drawingResizedWindows = false;
}

void FormSub::redrawAfterResize() {
    // A window hidden or minimized by now keeps the replay due for when it
    // shows again at a size.
    if (!resizeRedrawDue_ || isMinimized() || !isVisible() || !MapBox->isVisibleTo(client_)) return;
    // A command of this window still running (it lets events run) is not
    // interrupted: the replay follows when it is done.
    if (running_ > 0) return;
    resizeRedrawDue_ = false;
    try {
        const qint16 selected = WindowCurrent;
        const bool reselect = DisplayId > 0 && WindowCurrent != DisplayId;
        if (reselect) selectEngineWindow(DisplayId);
        RedrawWindow();
        if (reselect) selectEngineWindow(selected);
        // The replay made this window's engine window the current one; the
        // current window is the active one's, as before the resize.
        WindowCurrent = selected;
        MapBox->update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}

bool FormSub::QueryUnload() {
    if (SubWinType == QLatin1String("Text") && TextChanged) {
        try {
            const SaveAnswer answer = askSave(GetText(kTextTextChanged) + QChar(u'\n') + GetText(kTextSaveChanges),
                                              GetText(kTextSaveTextTitle));
            if (answer == SaveAnswer::Cancel) return false;
            if (answer == SaveAnswer::Yes) {
                // The batch file of "Batch Edit", which the list does not keep.
                QString file = textFileOf(ListFunctions);
                if (file.isEmpty()) file = textFile_;
                CurrentFunction = QStringLiteral("File Save Text");
                CurrentParameters = file;
                RunFunction(CommandCallOf(CurrentFunction, file));
                // A text that was not saved keeps its window.
                if (TextChanged) return false;
            }
        } catch (const std::exception &e) {
            ErrorMessage(text(e), QStringLiteral("FormSub.Form_QueryUnload"));
            return false;
        }
    }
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
    QMdiSubWindow::closeEvent(event);
}

void FormSub::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // Graph links on both sides.
    for (FormSub *other : {GraphWindow.data(), GraphImageWindow.data(), GraphMapWindow.data()}) {
        if (other == nullptr) continue;
        if (other->GraphWindow == this) {
            other->GraphWindow = nullptr;
            other->GraphWindowExists = false;
        }
        if (other->GraphImageWindow == this) {
            other->GraphImageWindow = nullptr;
            other->GraphImageWindowExists = false;
        }
        if (other->GraphMapWindow == this) {
            other->GraphMapWindow = nullptr;
            other->GraphMapWindowExists = false;
        }
    }
    GraphWindow = GraphImageWindow = GraphMapWindow = nullptr;
    GraphWindowExists = GraphImageWindowExists = GraphMapWindowExists = false;
    // A film stops with its window.
    if (film_ != nullptr) film_->FilmTimer()->stop();
    try {
        ReleaseEngineWindow();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Unload"));
    }
    ClearNotify();
    ClearStatusPanels();
    WindowCurrent = -1;
    if (BatchMode == kBatchRecording && CurrentFunction != QLatin1String("File Close"))
        veldra::commands::recordBatchCommand(QStringLiteral("File Close"), 0, veldra::commands::dummySlots());
    if (host_ != nullptr) host_->SubWinKill(WindowNumber);
}
