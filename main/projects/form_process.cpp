#include "projects/form_process.h"

#include "core/mvp5_calls.h"

#include "batch/played_line_bytes.h"

#include "core/batch_state.h"
#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/hold_waits.h"
#include "core/language.h"
#include "core/settings_store.h"
#include "core/text_fallback.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

constexpr qint16 kTextWindowCaption = 7408;  // "Process"
constexpr qint16 kTextCancel = 7421;         // "&Cancel"
constexpr qint16 kTextDone = 8840;           // "Done"
constexpr qint16 kTextFailed = 8402;         // "ERROR"
constexpr qint16 kTextStopped = 8920;        // "Process has been aborted by user"
const char *const kFormName = "FormProcess";
const char *const kActivateRoutine = "FormProcess.FormActivate";

// The designed size of the window, and the room between its controls.
constexpr QSize kWindowSize(303, 108);
constexpr int kGap = 2;

QColor colourOf(uint32_t value) {
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}
uint32_t valueOf(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

QRect rectOf(const Mvp5Rect &r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The window whose box the engine draws into; the sink itself lives as long
// as the program, so the engine never keeps a pointer to a closed window.
QPointer<FormProcess> &sinkWindow() {
    static QPointer<FormProcess> window;
    return window;
}

void sinkProgress(void *, const Mvp5ProgressDraw *draw) {
    if (FormProcess *form = sinkWindow()) form->picProgress->DrawProgress(*draw);
}
void sinkStatus(void *, const Mvp5StatusDraw *draw) {
    if (FormProcess *form = sinkWindow()) form->picProgress->DrawStatus(*draw);
}
void sinkPump(void *) { QCoreApplication::processEvents(); }
void sinkMessage(void *, const char *title, const char *text) {
    // The engine's error box is titled "ERROR", a text the string table
    // holds in the interface language.
    const bool error = QByteArray(title) == "ERROR";
    ShowMessage(error ? GetText(kTextFailed) : LibraryText(title, std::strlen(title)),
                LibraryText(text, std::strlen(text)),
                error ? MessageIcon::Warning : MessageIcon::None);
}

Mvp5ProgressSink &progressSink() {
    static Mvp5ProgressSink sink{};
    sink.progress = sinkProgress;
    sink.status = sinkStatus;
    sink.pump = sinkPump;
    sink.message = sinkMessage;
    return sink;
}

}  // namespace

// ---------------------------------------------------------------------------
// The progress box

ProgressBox::ProgressBox(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picProgress"));
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(8.25);
    setFont(font);
    Reset();
}

void ProgressBox::Reset() {
    picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture_.fill(palette().color(QPalette::Base));
    shownText_.clear();
    setToolTip(QString());
    update();
}

void ProgressBox::resizeEvent(QResizeEvent *) {
    QImage larger(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    larger.fill(palette().color(QPalette::Base));
    QPainter(&larger).drawImage(0, 0, picture_);
    picture_ = larger;
}

void ProgressBox::paintEvent(QPaintEvent *) { QPainter(this).drawImage(0, 0, picture_); }

void ProgressBox::DrawProgress(const Mvp5ProgressDraw &draw) {
    QPainter p(&picture_);
    p.setFont(font());
    const QRect r = rectOf(draw.rect);
    p.fillRect(r, colourOf(draw.fill));
    p.setPen(colourOf(draw.outline));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QString text = LibraryText(draw.text, sizeof draw.text);
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text);
    const QRect textRect(draw.text_x - width / 2, draw.text_y, width, metrics.height());
    p.fillRect(textRect, colourOf(draw.text_background));
    p.setPen(colourOf(draw.text_colour));
    p.drawText(textRect, Qt::AlignCenter, text);
    shownText_ = text;
    update();
}

void ProgressBox::DrawStatus(const Mvp5StatusDraw &draw) {
    QPainter p(&picture_);
    p.setFont(font());
    p.fillRect(rectOf(draw.rect), colourOf(draw.fill));
    p.setPen(colourOf(draw.text_colour));
    QString text = LibraryText(draw.text, sizeof draw.text);
    // The engine's text of a wait for a held file is English and cut to 80
    // bytes: the window's note says it whole in the user's language.
    const QByteArray bytes(draw.text, qsizetype(qstrnlen(draw.text, sizeof draw.text)));
    if (engine::waiting_name(std::string_view(bytes.constData(), bytes.size()))) text.clear();
    p.drawText(QPoint(draw.text_x, draw.text_y + QFontMetrics(font()).ascent()), text);
    shownText_ = text;
    update();
}

void ProgressBox::ShowText(const QString &text, const QColor &background, const QColor &foreground) {
    picture_.fill(background);
    QPainter p(&picture_);
    p.setFont(font());
    p.setPen(foreground);
    p.drawText(QRect(0, 0, picture_.width(), QFontMetrics(font()).height()), Qt::AlignHCenter | Qt::AlignTop, text);
    shownText_ = text;
    update();
}

// ---------------------------------------------------------------------------
// The note of a wait

namespace {

// Lays `layout` out in lines of at most `width` pixels, one under the
// other, breaking at word boundaries, inside a word only where one word
// alone is wider.
void layOut(QTextLayout &layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

}  // namespace

WaitingNote::WaitingNote(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("lblWaiting")); }

void WaitingNote::SetText(const QString &text) {
    text_ = text;
    update();
}

QStringList WaitingNote::Lines(int width) const {
    QTextLayout layout(text_, font());
    layOut(layout, width);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i)
        lines << text_.mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    return lines;
}

int WaitingNote::heightForWidth(int width) const {
    QTextLayout layout(text_, font());
    layOut(layout, width);
    return int(std::ceil(layout.boundingRect().height()));
}

void WaitingNote::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout(text_, font());
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

// ---------------------------------------------------------------------------
// The window

FormProcess::FormProcess(QWidget *mainWindow, CommandCall call)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow),
      call_(std::move(call)) {
    setObjectName(QString::fromLatin1(kFormName));
    // The window shows before its load sets its captions: it shows in the
    // interface language from the start.
    setWindowTitle(GetTextOr(kTextWindowCaption, "Process"));
    // Sizes and places of the design, in pixels (15 twips each).
    setFixedSize(kWindowSize);
    txtParem = new QPlainTextEdit(this);
    txtParem->setObjectName(QStringLiteral("txtParem"));
    txtParem->setReadOnly(true);
    txtParem->setFrameShape(QFrame::NoFrame);
    txtParem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtParem->setBackgroundRole(QPalette::Button);
    txtParem->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(button); }"));
    txtParem->setGeometry(2, 0, 298, 61);
    picProgress = new ProgressBox(this);
    picProgress->setGeometry(2, 62, 298, 18);
    picProgress->Reset();
    lblWaiting = new WaitingNote(this);
    lblWaiting->hide();
    ButtonCancel = new QPushButton(GetTextOr(kTextCancel, "&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(112, 82, 81, 23);
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &FormProcess::ButtonCancel_Click);
    waitWatch_ = std::make_unique<HoldWaitWatch>([this](const QString &text) { showWaiting(text); });

    // Load: the stored place.
    try {
        const QSize screen = this->screen() ? this->screen()->availableGeometry().size() : QSize(1024, 768);
        move(LoadFormSettings(QString::fromLatin1(kFormName), QRect(QPoint(126, 149), frameSize()), screen));
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormProcess.FormLoad"));
    }
}

FormProcess::~FormProcess() {
    if (sinkWindow() == this) sinkWindow() = nullptr;
}

void FormProcess::showWaiting(const QString &text) {
    // The note goes under the progress box and the button under the note;
    // the window grows by the note's height while it shows.
    const QRect box = picProgress->geometry();
    lblWaiting->SetText(text);
    const int noteHeight = text.isEmpty() ? 0 : lblWaiting->heightForWidth(box.width()) + kGap;
    lblWaiting->setGeometry(box.left(), box.bottom() + 1 + kGap, box.width(), std::max(0, noteHeight - kGap));
    lblWaiting->setVisible(!text.isEmpty());
    ButtonCancel->move(ButtonCancel->x(), box.bottom() + 1 + kGap + noteHeight);
    setFixedSize(kWindowSize + QSize(0, noteHeight));
    repaint();
}

namespace {

QPointer<FormProcess> &showing() {
    static QPointer<FormProcess> window;
    return window;
}

}  // namespace

FormProcess *FormProcess::Showing() { return showing().data(); }

void FormProcess::EndWhenDone() {
    if (condition_ == Condition::Finished)
        CloseRunWindow();
    else
        endWhenDone_ = true;
}

void FormProcess::showEvent(QShowEvent *event) {
    showing() = this;
    QDialog::showEvent(event);
    if (activated_) return;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void FormProcess::FormActivate() {
    if (activated_) return;
    activated_ = true;
    condition_ = Condition::Running;
    run();
}

bool FormProcess::takeStop() {
    // Asking clears the request: the stop ends with the command it stopped.
    const auto called = MVP5(ProcessRunAwayCalled);
    return called && (called() & 0xffff) != 0;
}

void FormProcess::endStopped(bool played) {
    if (played) ErrorMessage(GetText(kTextStopped), call_.name());
}

// The engine's progress is drawn into the box of this window.
void FormProcess::bindProgress() {
    Mvp5ProgressSink &sink = progressSink();
    sinkWindow() = this;
    const QRect box = picProgress->rect();
    sink.client = {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    sink.active_caption = valueOf(palette().color(QPalette::Highlight));
    sink.caption_text = valueOf(palette().color(QPalette::HighlightedText));
    sink.inactive_caption = valueOf(palette().color(QPalette::Inactive, QPalette::Highlight));
    sink.window_text = valueOf(palette().color(QPalette::WindowText));
    MVP5(ProcessRunAwaySetup)(&sink);
}

int32_t FormProcess::runCommand() {
    // The command, converted from its call just before the engine runs it.
    const QByteArray name = LibraryBytes(call_.name());
    const QByteArray parameters = PlayedParameterBytes(call_.parameters);
    // The button stops the command, so a file that another program holds
    // is waited for until it is free or the button is pressed.
    const StoppableCommandHoldWait stoppable;
    // A line of a batch file read as Latin-1 names its outputs as the
    // console program does (played_line_bytes.h).
    const auto run = PlayedLineIsLatin1(call_.parameters) ? MVP5(ProcessBatchLine) : MVP5(ProcessFunction);
    return run(name.constData(), parameters.constData());
}

void FormProcess::showOutcome(bool stopped, bool ok) {
    // The box tells how the run ended: green "Done" only when the engine
    // succeeded, red "ERROR" after a failure it has just reported, and red
    // with the reason when the command was stopped.
    picProgress->setVisible(true);
    if (stopped)
        picProgress->ShowText(GetText(kTextStopped), QColor(255, 0, 0), Qt::white);
    else if (ok)
        picProgress->ShowText(GetText(kTextDone), QColor(0, 255, 0), Qt::black);
    else
        picProgress->ShowText(GetText(kTextFailed), QColor(255, 0, 0), Qt::white);
    ButtonCancel->setText(QStringLiteral("OK"));
    ButtonCancel->setFocus();
    condition_ = Condition::Finished;
}

void FormProcess::run() {
    QPointer<FormProcess> self(this);
    // A play or a request runs the command: a stop halts it, with the reason.
    const bool played = BatchMode == kBatchPlaying || BatchMode == kBatchDebugging || ServingRequest();
    // Whether the run goes on after the events ran: the window is there, and
    // the button did not close it (the command then does not run: the stop
    // it asked goes, and a play halts with the reason).
    const auto goesOn = [&] {
        if (!self) return false;
        if (!closing_) return true;
        if (mainWindow_) mainWindow_->unsetCursor();
        takeStop();
        endStopped(played);
        return false;
    };
    try {
        QCoreApplication::processEvents();
        if (!goesOn()) return;
        // Captions in the interface language; the window shows the command's
        // translated name, the engine gets the English one.
        setWindowTitle(GetText(kTextWindowCaption));
        ButtonCancel->setText(GetText(kTextCancel));
        setWindowTitle(TranslateFunctionName(call_.name()));
        txtParem->setPlainText(call_.parameters);
        QCoreApplication::processEvents();
        if (!goesOn()) return;

        bindProgress();
        if (!goesOn()) return;
        QCoreApplication::processEvents();
        if (!goesOn()) return;

        if (mainWindow_) mainWindow_->setCursor(Qt::WaitCursor);
        setCursor(Qt::ArrowCursor);
        QCoreApplication::processEvents();
        if (!goesOn()) return;
        activateWindow();
        setFocus();

        const bool ok = (runCommand() & 0xffff) != 0;
        if (!self) return;
        // Whatever stopped the command (the button, a stop that ended its
        // wait for a held file), it ended as stopped, having written
        // nothing: never "Done". The stop ends with it.
        const bool stopped = takeStop();
        succeeded_ = ok && !stopped;
        if (!ok) ReportProcessDllError();
        if (!self) return;
        if (stopped) endStopped(played);
        if (!self) return;

        returned_ = true;
        if (closing_) {
            // Closed by the button while the command ran.
            if (mainWindow_) mainWindow_->unsetCursor();
            return;
        }
        QCoreApplication::processEvents();
        if (!self) return;
        unsetCursor();
        if (mainWindow_) mainWindow_->unsetCursor();
        QCoreApplication::processEvents();
        if (!self || closing_) return;

        // In a play the window closes itself; while a request is served also
        // after a failed run, whose report is already in the answer; and
        // when the main window's close waits for the command to end.
        if (BatchMode == kBatchPlaying || ServingRequest() || endWhenDone_) {
            CloseRunWindow();
            return;
        }
        showOutcome(stopped, ok);
    } catch (const std::exception &e) {
        if (mainWindow_) mainWindow_->unsetCursor();
        if (self) returned_ = true;
        ErrorMessage(QString::fromUtf8(e.what()), QString::fromLatin1(kActivateRoutine));
    }
}

void FormProcess::ButtonCancel_Click() {
    if (condition_ == Condition::Running && !returned_) {
        try {
            MVP5(ProcessRunAwayCancel)();
        } catch (const std::exception &e) {
            ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormProcess.ButtonCancel_Click"));
        }
        QCoreApplication::processEvents();
    }
    // In a play the button is Cancel for as long as the window shows: pressed
    // before the command began (which then does not run), while it ran or
    // after it returned, it ends the play after this command. (Once the run
    // is finished outside a play the button is OK and only closes the
    // window.)
    if (condition_ != Condition::Finished && (BatchMode == kBatchPlaying || BatchMode == kBatchDebugging))
        BatchMode = kBatchHalted;
    CloseRunWindow();
}

void FormProcess::CloseRunWindow() {
    closing_ = true;
    done(QDialog::Accepted);
}

void FormProcess::done(int result) {
    if (showing() == this) showing() = nullptr;
    if (condition_ != Condition::Closed) {
        closing_ = true;
        // Unload: the box back to the window colour, the place stored.
        picProgress->Reset();
        try {
            SaveFormSettings(QString::fromLatin1(kFormName), pos());
        } catch (const std::exception &) {}
        condition_ = Condition::Closed;
    }
    QDialog::done(result);
}

void FormProcess::closeEvent(QCloseEvent *event) {
    // No close box: only the button closes the window.
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void FormProcess::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const bool closingKey = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!closingKey) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Once the outcome shows, Enter and Escape close the window as "OK"
    // does; while the command runs they do nothing (only the button
    // cancels it).
    if (condition_ == Condition::Finished) CloseRunWindow();
    event->accept();
}

bool RunProcessWindow(QWidget *mainWindow, const CommandCall &call) {
    if (*processWindowRunner) return processWindowRunner(mainWindow, call);
    FormProcess form(mainWindow, call);
    const QPointer<QWidget> held(mainWindow);
    const bool wasEnabled = held && held->isEnabled();
    if (held) held->setEnabled(false);
    form.setEnabled(true);
    QEventLoop wait;
    // The main window takes input again as the window closes.
    QObject::connect(&form, &QDialog::finished, &wait, [&] {
        if (held && wasEnabled) held->setEnabled(true);
        wait.quit();
    });
    form.show();
    wait.exec();
    return form.RunSucceeded();
}
