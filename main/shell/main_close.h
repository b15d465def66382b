// The main window's close: one state of the program.
//
// A close of the main window (the window system's, File Exit, a request's
// File Exit) is asked, then put off or carried out:
//  - put off by a step of the start-up until that step ends (Startup asks
//    StepEnded at each step's end), by a dialog or message box until none
//    is left (the window system's close that such a box keeps from the
//    window is taken here, not dropped), by a running command until the
//    outermost command ends (AfterCommands);
//  - carried out once nothing puts it off: the window's own close runs
//    again. Carrying it out may still be refused by the user (a changed
//    table whose save is cancelled keeps its editor, and the editor keeps
//    the program): the request is then over.
// Every place that can put the close off goes through this one state; a
// close that is asked is carried out within a fraction of a second of what
// put it off ending, whichever way that ends, since a close that waits is
// also looked at again on a short timer. From the moment the close is put
// off until it is carried out or refused, the status line says that the
// program will close, what it waits for and the one thing the user can do
// to end that (WaitingText), in the user's language: a box up is what holds
// the close first, whatever runs behind it (the command waits for the box
// too). Once carried out, the program ends (`carriedOut`, bound by main()).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class BlockedCloseWatch;

class MainClose : public QObject {
public:
    // What a close is put off by: a step of the start-up, a dialog or box
    // up, a command that runs in the processing window (whose Cancel stops
    // it; the main window and its Stop are disabled meanwhile), any other
    // running command (which Stop ends).
    enum class Hold { None, StartupStep, Modal, ProcessWindow, Command };

    // The close of `window`, whose closeEvent asks Ask().
    explicit MainClose(QWidget *window);
    ~MainClose() override;

    // The window's closeEvent: the close is asked. None when it is to be
    // carried out now (or was already); otherwise what puts it off, and the
    // close waits for that to end.
    Hold Ask();
    // File Exit: the running command's own close, carried out at once even
    // while that command runs (it is the command's last act). True when the
    // window closed.
    bool Exit();
    // The carrying out ended: the window closed (the shutdown has run), or a
    // window that stayed open refused it and the request is over.
    void CarriedOut();
    void Refused();

    // The start-up's steps: from the window's show to the end of the
    // start-up, a close waits for the step under way. A scope that sets
    // whether a step runs and puts back what was before (the command line's
    // command runs as a command, not as a step).
    class Steps {
    public:
        Steps(MainClose &close, bool running);
        ~Steps();
        Steps(const Steps &) = delete;
        Steps &operator=(const Steps &) = delete;

    private:
        MainClose &close_;
        bool before_;
    };
    // At the end of a step: a close asked during it is carried out now;
    // true when the window closed (the start-up goes no further).
    bool StepEnded();

    // A close waits (asked, not yet carried out or refused).
    bool Pending() const { return stage_ == Stage::Asked; }
    // The close was carried out: the window is closed for good.
    bool Done() const { return stage_ == Stage::CarriedOut; }
    bool Exiting() const { return exiting_; }
    // What would put a close off now: a step, a box up, a command (in the
    // processing window or not), in that order.
    Hold HoldNow() const;
    // The status line's text while a close waits for `hold`: "Closing: the
    // program ends once this step of its start-up has ended", "... once the
    // open dialog box is answered", "... once <the running command> has
    // finished, or press Cancel in its window", "... once <the running
    // command> has finished, or press Stop"; empty for None.
    static QString WaitingText(Hold hold);

    // Called once the close has been carried out (main() ends the event
    // loop with it).
    std::function<void()> carriedOut;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Stage { Open, Asked, CarriedOut };
    // What a running command puts the close off by (None while none runs,
    // or while File Exit closes).
    Hold commandHold() const;
    // Carries a waiting close out when nothing puts it off any more.
    void retry();
    void retryLater();
    // Under the processing window: it closes as soon as its run returns.
    void endRunWhenDone(Hold hold);
    // Shows WaitingText(hold) on the status line (None takes it away).
    void showWaiting(Hold hold);

    QPointer<QWidget> window_;
    Stage stage_ = Stage::Open;
    bool steps_ = false;
    bool exiting_ = false;
    QTimer recheck_;
    std::unique_ptr<BlockedCloseWatch> watch_;
};

// Closes every other window of the program that shows beside `main` (not
// another main window of its class), each asking what its own close asks
// (whether to save a changed table); false when one stays open.
bool CloseOtherWindows(const QWidget *main);
