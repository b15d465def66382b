// The request mode: other programs drop request files (batch files named
// B.req, in any letter case) into an input directory; once a second the main
// window looks there, plays each request and writes the answer B.ans into an
// output directory: "0" (the play ended normally) or "1", CR LF, every report
// made while it was served, and one more CR LF.
//
// Lock files keep a request from being read while its requester still writes
// it (B.lck beside it) and from being served twice (our B.lck in the output
// directory, holding B, while it is served). The answer appears whole: it is
// written under another name in the output directory and then renamed; an
// answer that cannot be written whole (a full disk) is no answer: the
// request and our lock stay, and the failure goes to the log, never into a
// box that would wait for a person.
//
// A request is answered in the folders it came from, also when it switches
// the request folders; the new folders are served from the next poll. A
// request replaced under the same name while the first was served stays for
// a later poll. A request whose file name is not valid UTF-8 is renamed to
// its Latin-1 reading, served, and answered under its requester's name. A
// request that is a symbolic link leading nowhere (dangling, or a loop of
// links) is answered as one that cannot be read, and removed.
//
// While a request is served, a wait for a file that another program holds
// ends after the request's limit (the setting ComHoldWait, in seconds): the
// request is then answered "1" with the reason, the file unchanged.
//
// A request is served only while the program is idle: no batch plays or
// records, no modal dialog is open and no command runs; otherwise it waits
// for a later tick, so a user's play, recording or dialog is never
// disturbed. It waits no longer than the request's limit (ComHoldWait
// seconds from the tick that first found it waiting): it is then answered
// "1" with the reason, "The program is busy with <command>; the request was
// not played.", nothing of it played and the user's command going on, so
// that a requester never waits on a person (a command that waits for a held
// file until someone presses Cancel, a dialog left open). A request whose
// earlier answer of the same name is still there waits, unplayed and
// uncounted, until that answer is gone.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

struct RequestModeHost {
    // The main window's caption: the application title followed by
    // `suffix` (empty: the title alone).
    std::function<void(const QString &suffix)> setCaption;
    // What the program is busy with: the running command's name, or an open
    // modal dialog's; empty while it is idle.
    std::function<QString()> busyWith;
    // Ends the program ("File Exit" in a request, once it is answered).
    std::function<void()> exitProgram;
};

class RequestMode : public QObject {
    Q_OBJECT
public:
    explicit RequestMode(RequestModeHost host, QObject *parent = nullptr);

    // (Re)starts or stops the polling from the preferences ComPolling,
    // ComInput and ComOutput; a "/" is appended to the two directories
    // where they lack one. A missing directory is reported (texts 8581 and
    // 8582 followed by the directory) and leaves the mode off.
    void CommunicationsInit();

    // Serves the request files present in the input directory, in the order
    // of their names.
    void CommunicationsCheck();

    // The poll: when the program is idle and a request file is there, the
    // timer stops, the requests are served and the timer starts again. When
    // the program is busy, the requests that have waited for it longer than
    // their limit are answered as refused.
    void TimerCom_Timer();

    // Ends the polling for good (the main window's shutdown): a window that
    // has closed serves no request.
    void Stop();

    QTimer &TimerCom() { return timer_; }
    bool Polling() const { return timer_.isActive(); }

private:
    struct RequestFolders {
        QString input;
        QString output;
    };
    // Gives each request whose file name is not valid UTF-8 its Latin-1
    // reading as name, so that it can be served; its answer gets the
    // requester's own name back. A request whose earlier answer is still
    // there under that name is left as it is, and waits.
    void renameUndecodableRequests(const RequestFolders &folders);
    void serve(const QString &fileName, const QString &base, const RequestFolders &folders);
    // What keeps the program from serving requests now; empty when idle.
    QString busyWith() const;
    // Answers the requests that have waited longer than their limit for the
    // program, busy with `task`, as refused; the others go on waiting.
    void refuseOverdue(const QString &task);
    void refuse(const QString &fileName, const QString &base, const RequestFolders &folders, const QString &task);
    // Writes a request's answer whole, then removes the request (unless it
    // was replaced meanwhile) and our lock.
    void deliver(const QString &fileName, const QString &base, const RequestFolders &folders, const QString &answer,
                 const std::function<bool()> &requestUnchanged);
    void caption(const QString &suffix);

    // The mode is on: the timer runs between checks.

    RequestModeHost host_;
    QTimer timer_;
    bool on_ = false;
    // Requests renamed for serving: their base name, and the base name their
    // requester gave them.
    QHash<QString, QByteArray> rawAnswerNames_;
    // The requests that wait for a busy program, by path, and since when.
    QHash<QString, QElapsedTimer> waitingSince_;
};

// "File Exit" asked while a request is served: the rest of the request is
// not played, and the program ends once the request is answered and
// unlocked.
void ExitAfterRequest();
