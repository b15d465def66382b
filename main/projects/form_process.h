// FormProcess: the small modal window in which the main program runs one
// command of the processing library.
//
// Shown modally by the handlers of the processing commands once their
// parameters are known; it is handed the command as a value (its record and
// parameter text) and reads nothing else of it. On its first activation it shows the command, hands its
// progress box to the engine, runs the command once, reports a failure, and
// then closes itself (batch play) or shows how the run ended ("Done" on
// green, "ERROR" on red after a failure, or on red that the command was
// stopped) and waits for "OK". Its one button cancels the run while it goes
// (the engine's stop request; a playing or debugged batch is halted) and
// only closes the window afterwards, as Enter and Escape then do too. A
// command that a stop ended (the button, or a stop that ended its wait for
// a held file) never shows "Done"; a play or request that ran it halts
// with the reason, "Process has been aborted by user".
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"
#include "mvp5.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class HoldWaitWatch;
class QPlainTextEdit;
class QPushButton;

// The picture box into which the engine draws its percent bar and status
// line; it keeps what was drawn until it is cleared.
class ProgressBox : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget *parent = nullptr);

    void DrawProgress(const Mvp5ProgressDraw &draw);
    void DrawStatus(const Mvp5StatusDraw &draw);
    // Clears the box to `background` and prints `text` in `foreground`,
    // centred horizontally on the top line.
    void ShowText(const QString &text, const QColor &background, const QColor &foreground);
    // Back to the system window colour, empty.
    void Reset();

    const QImage &Picture() const { return picture_; }
    const QString &ShownText() const { return shownText_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage picture_;
    QString shownText_;
};

// The text of a wait for a held file, under the progress box while the wait
// is told: wrapped over as many lines as it takes, at word boundaries and
// inside a long file name where it must, so that it reads whole.
class WaitingNote : public QWidget {
    Q_OBJECT
public:
    explicit WaitingNote(QWidget *parent = nullptr);

    void SetText(const QString &text);
    const QString &Text() const { return text_; }

    // The text's lines at `width` pixels, in order; together the whole text.
    QStringList Lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

class FormProcess : public QDialog {
    Q_OBJECT
public:
    // `mainWindow` takes the hourglass while the command runs (may be null).
    FormProcess(QWidget *mainWindow, CommandCall call);
    ~FormProcess() override;

    // Running from the start of the activation step until the outcome is
    // shown (a click after the engine returned only closes the window);
    // Finished while the outcome waits for "OK".
    enum class Condition { Opening, Running, Finished, Closed };
    Condition RunCondition() const { return condition_; }

    // The engine's result judged by its low 16 bits (meaningful once the run
    // has returned).
    bool RunSucceeded() const { return succeeded_; }

    QPlainTextEdit *txtParem = nullptr;
    ProgressBox *picProgress = nullptr;
    // Shown while a wait for a held file is told; the window grows to hold
    // it, the button below it.
    WaitingNote *lblWaiting = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // The button: during the run the engine's stop request, a playing or
    // debugged batch halted and the window closed; afterwards only closed.
    void ButtonCancel_Click();
    // Saves the window's place and closes it.
    void CloseRunWindow();

    // Runs the activation step at once (tests; the window itself runs it on
    // its first showing).
    void FormActivate();

    // The main window's close waits for the command to end: the window
    // closes as soon as its run has returned (at once when it shows the
    // outcome), without waiting for "OK".
    void EndWhenDone();

    // The run window that shows now; null when none does.
    static FormProcess *Showing();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void run();
    // The steps of a run: the engine's progress drawn here, the command
    // run (the engine's result), how it ended shown in the box.
    void bindProgress();
    int32_t runCommand();
    void showOutcome(bool stopped, bool ok);
    void showWaiting(const QString &text);
    // True when a stop ended the command; takes the engine's request, so
    // that it ends with the command.
    bool takeStop();
    // A stopped command: a play or request that ran it (`played`) halts,
    // the reason reported.
    void endStopped(bool played);

    QWidget *mainWindow_;
    CommandCall call_;
    Condition condition_ = Condition::Opening;
    bool activated_ = false;
    bool closing_ = false;
    bool succeeded_ = false;
    bool returned_ = false;  // ProcessFunction has returned
    std::unique_ptr<HoldWaitWatch> waitWatch_;
    bool endWhenDone_ = false;
};

// Shows the run window over `mainWindow` for the call and returns when it
// has closed; true when the engine reported success. The main window takes
// no input meanwhile: it is disabled rather than blocked by a modal window,
// since the toolkit drops the window manager's close request to a window
// that a modal one blocks, and that close must reach the main window (which
// carries it out once the command has ended). While the
// runner is empty the window shows; tests replace it.
using ProcessWindowRunner = std::function<bool(QWidget *mainWindow, const CommandCall &call)>;
inline Seam<ProcessWindowRunner> processWindowRunner{kCallersOwnPart};
bool RunProcessWindow(QWidget *mainWindow, const CommandCall &call);
