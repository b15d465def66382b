#include "display/form_sub.h"

#include "display/command_list.h"
#include "display/film_player.h"
#include "display/form_sub_mouse.h"
#include "display/key_codes.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/project_hook.h"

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
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <exception>
#include <utility>

qint16 WindowCurrent = -1;

namespace {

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
    mapBox_ = new PictureBox(client_);
    mapBox_->setCursor(Qt::CrossCursor);
    textBox_ = new QPlainTextEdit(client_);
    textBox_->setObjectName(QStringLiteral("TextBox"));
    textBox_->setFont(plainFont(8.25));
    textBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textBox_->hide();
    gridBox_ = new QTableWidget(client_);
    gridBox_->setObjectName(QStringLiteral("GridBox"));
    gridBox_->hide();
    connect(textBox_, &QPlainTextEdit::textChanged, this, [this] { TextChanged = true; });
    client_->installEventFilter(this);
    // The picture takes the keys typed into the window (the film's keys).
    mapBox_->setFocusPolicy(Qt::StrongFocus);
    mapBox_->installEventFilter(this);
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
    if (!unloaded_ && displayId_ > 0) {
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
        TextChanged = false;
        if (displayId_ > 0) {
            MVD5(DisplayWindowSelect)(displayId_);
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
        if (displayId_ <= 0) {
            displayId_ = WindowInit(
                *mapBox_, 1, Preferences.SubWinX1, Preferences.SubWinY1, Preferences.SubWinX2, Preferences.SubWinY2);
            if (displayId_ > 0) {
                MVD5(DisplayWindowSelect)(displayId_);
                MVD5(DisplayWindowInitFeatures)();
            }
        } else {
            // The window's own engine window is the one the next call draws in.
            MVD5(DisplayWindowSelect)(displayId_);
        }
        WindowCurrent = displayId_;
        ClearNotify();
        ClearStatusPanels();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.InitWindowStructure"));
    }
}

void FormSub::ReleaseEngineWindow() {
    if (displayId_ <= 0) return;
    const qint16 id = std::exchange(displayId_, qint16(0));
    executor_.ForgetSnapshot();
    MVD5(DisplayWindowSelect)(id);
    MVD5(DisplayWindowDumpFeatures)();
    MVD5(DisplayWindowDump)(id);
}

void FormSub::LegendAreaInit() {
    if (Preferences.ShowLegends.toUpper() != QLatin1String("Y")) {
        legend_.layout().LegendWidth = 0;
        legend_.layout().LegendLeft = 0;
        legend_.layout().LegendCursorY = 0;
        return;
    }
    mapBox_->setFont(legendFont());
    const QFontMetrics metrics(windowFont());
    legend_.layout().LegendCharWidth = static_cast<qint16>(metrics.horizontalAdvance(QLatin1Char('X')));
    legend_.layout().LegendRowHeight = static_cast<qint16>(metrics.height());
    const int width = mapBox_->width();
    legend_.layout().LegendWidth = static_cast<qint16>(kLegendColumnChars * legend_.layout().LegendCharWidth);
    if (legend_.layout().LegendWidth > width / 2) legend_.layout().LegendWidth = static_cast<qint16>(width / 2);
    legend_.layout().LegendLeft = static_cast<qint16>(width - legend_.layout().LegendWidth);
    legend_.layout().LegendCursorY = 0;
}

void FormSub::EnableLegends(bool flag) {
    try {
        if (host_ != nullptr) host_->SetDrawLegendEnabled(flag);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.EnableLegends"));
    }
}

void FormSub::ShowPicture(bool picture) {
    mapBox_->setVisible(picture);
    textBox_->setVisible(!picture);
    gridBox_->hide();
}

void FormSub::SetMouseTool(qint16 prompt, qint16 mode, bool drawIcon) {
    SetNotify(GetText(prompt));
    drawing_.CoordList.clear();
    drawing_.MouseMode = mode;
    if (drawIcon) mapBox_->setCursor(Qt::CrossCursor);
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
        if (displayId_ >= 1) {
            MVD5(DisplayWindowSelect)(displayId_);
            WindowCurrent = displayId_;
            SelectedFeatures.clear();
            if (subWinType_ == QLatin1String("Image") || subWinType_ == QLatin1String("Map"))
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
        if (host_ != nullptr) host_->ButtonBarUpdate(subWinType_);
        // Only another window's activation forgets a digitizing command: the
        // main window regaining the focus from another program leaves it.
        if (changed) drawing_.PendingMapCommand.clear();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.FormActivate"));
    }
}

bool FormSub::eventFilter(QObject *watched, QEvent *event) {
    if (watched == mapBox_ && mapBoxEvent(event)) return true;
    if (watched == client_ && event->type() == QEvent::Resize) Form_Resize();
    // A replay left due while the window was hidden follows when it shows.
    if (watched == client_ && event->type() == QEvent::Show && resizeRedrawDue_) queueResizeRedraw();
    if (watched == mapBox_ && event->type() == QEvent::KeyPress) {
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
        const QSize before = mapBox_->size();
        const QRect area(QPoint(0, 0), client_->size());
        mapBox_->setGeometry(area);
        textBox_->setGeometry(area);
        gridBox_->setGeometry(area);
        LegendAreaInit();
        if (mapBox_->size() != before) resizeRedrawDue_ = true;
        if (resizeRedrawDue_) {
            // The list is replayed once the resize is over, from the event
            // loop: an arrangement resizes one window after the other, and a
            // replay (which lets pending events run) in the middle of it
            // would draw while the other windows are still moving. Several
            // resizes before the replay give one replay at the last size.
            queueResizeRedraw();
        } else if (executor_.list().ListFunctions.isEmpty() && !executor_.list().Replaying) {
            // Nothing drawn yet: the white picture is the empty list's.
            mapBox_->Cls();
            executor_.TakeSnapshot();
        }
        mapBox_->update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}

void FormSub::CommandsDone() {
    if (resizeRedrawDue_) queueResizeRedraw();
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
    if (!resizeRedrawDue_ || isMinimized() || !isVisible() || !mapBox_->isVisibleTo(client_)) return;
    // A command of this window still running (it lets events run) is not
    // interrupted: the replay follows when it is done.
    if (executor_.Running()) return;
    resizeRedrawDue_ = false;
    try {
        const qint16 selected = WindowCurrent;
        const bool reselect = displayId_ > 0 && WindowCurrent != displayId_;
        if (reselect) selectEngineWindow(displayId_);
        RedrawWindow();
        if (reselect) selectEngineWindow(selected);
        // The replay made this window's engine window the current one; the
        // current window is the active one's, as before the resize.
        WindowCurrent = selected;
        mapBox_->update();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.Form_Resize"));
    }
}

bool FormSub::QueryUnload() {
    if (subWinType_ == QLatin1String("Text") && TextChanged) {
        try {
            const SaveAnswer answer = askSave(GetText(kTextTextChanged) + QChar(u'\n') + GetText(kTextSaveChanges),
                                              GetText(kTextSaveTextTitle));
            if (answer == SaveAnswer::Cancel) return false;
            if (answer == SaveAnswer::Yes) {
                // The batch file of "Batch Edit", which the list does not keep.
                QString file = textFileOf(executor_.list().ListFunctions);
                if (file.isEmpty()) file = textFile_;
                CurrentFunction = QStringLiteral("File Save Text");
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
    graph_.Unlink();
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
