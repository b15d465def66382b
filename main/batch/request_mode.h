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
// its Latin-1 reading, served, and answered under its requester's name.
//
// A request is what the user lets in: whoever may write the input folder
// commands the program with the user's rights. So the two request folders
// are held, not named (request_mode_folders.h): each is walked once and
// kept open, and refused, with the reason on the status line and in the
// log (the standard error), no box, when it belongs to another user
// (neither the user nor root), when every user may write it, or when its
// name reached it through another user's link; a folder that others of
// the user's group may write is served, as that is how a colleague hands
// work over. At every poll the names must still reach the folders held,
// or nothing is served until they do again. A refusal never switches the
// mode off: the poll checks again, and serving resumes at the first poll
// that finds the folders safe.
//
// Every step on a request, a lock or an answer is made through the folder
// held, with calls that never follow a link. A request is read only from
// a regular file of the input folder that has no other name (hard link):
// a request that is a symbolic link (to the user's own private file, say,
// or leading nowhere), a pipe, a device or a file with more than one hard
// link is answered "1" with the reason, never read, and removed. Our lock
// and the answer are made as new files, never through a link; a lock's or
// an answer's name that another user's file or link already takes is said
// once, on the status line and in the log, and the request waits, as it
// waits for an earlier answer to be taken. The answer is written by
// RequestAnswer and made by MakeAnswerFile (request_answer.h): a message
// makes no line of it but its own.
//
// While a request is served, a wait for a file that another program holds
// ends after the request's limit (the setting ComHoldWait, in seconds): the
// request is then answered "1" with the reason, the file unchanged.
//
// A request is served only while the program is idle: no batch plays or
// records, no dialog is open and no command runs; otherwise it waits for a
// later tick, and is never played inside the program's work. Behind the
// program's own work (a play, a command, a drawing, the command line's
// command) it waits as long as that work lasts, since that work ends by
// itself. Behind the user it waits no longer than the request's limit
// (ComHoldWait seconds from the tick that first found the program waiting
// on the user): while a dialog or message box is open, a batch is recorded
// or debugged, or a command waits for a held file until someone stops it
// (shell/user_waits.h tells what the program waits on the user for), the
// request is then answered "1" with the reason, "The program is busy with
// <what>; the request was not played." in the user's language, and
// removed, nothing of it played and the user's work going on; its
// requester may send it again. The refusal comes at the limit itself, not
// at the next poll; and a request whose limit ran out while it waited on
// the user is refused, never played, even when the poll that finds the
// user's wait over comes late. A request whose earlier answer of the same
// name is still there waits, unplayed and uncounted, until that answer is
// gone.
//
// The main program that refuses to start (a library that cannot be loaded,
// or one of another build) answers each request already waiting "1" with
// the refusal (RefuseWaitingRequests), so that its requester learns why.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

class RequestFolder;
class RequestFolders;
namespace engine {
struct FileIdentity;
}

struct RequestModeHost {
    // The main window's caption: the application title followed by
    // `suffix` (empty: the title alone).
    std::function<void(const QString &suffix)> setCaption;
    // The English name of the command that runs (a menu item's, the
    // command line's, a played batch, a drawing); empty while none runs.
    std::function<QString()> busyWith;
    // What the program waits on the user for, as a refusal names it in the
    // user's language (shell/user_waits.h: WaitingOnUser); empty while it
    // waits on no one, and always without it.
    std::function<QString()> waitingOnUser;
    // Ends the program ("File Exit" in a request, once it is answered).
    std::function<void()> exitProgram;
    // True while the main window's close waits (for the running command,
    // a dialog, a step of the start-up): no further request starts.
    std::function<bool()> closing;
};

class RequestMode : public QObject {
    Q_OBJECT
public:
    explicit RequestMode(RequestModeHost host, QObject *parent = nullptr);

    // (Re)starts or stops the polling from the preferences ComPolling,
    // ComInput and ComOutput; a "/" is appended to the two directories
    // where they lack one. A missing directory is reported (texts 8581 and
    // 8582 followed by the directory) and leaves the mode off. The folders
    // are opened and judged: one refused is said on the status line and in
    // the log, and the poll runs, serving nothing until they are safe.
    void CommunicationsInit();

    // Serves the request files present in the input directory, in the order
    // of their names.
    void CommunicationsCheck();

    // The poll: the request folders are checked (a refusal said when it
    // changes, and nothing else done while one stands); when the program
    // is idle and a request file is there, the timer stops, the requests
    // are served and the timer starts again. When
    // the program waits on the user, the requests that have waited for the
    // user longer than their limit are answered as refused; behind the
    // program's own work they wait. A request whose limit ran out while it
    // waited on the user is refused whatever the program does now. Also
    // run at the limit of the first request that waits on the user.
    void TimerCom_Timer();

    // Answers every request waiting in the input folder of the preferences
    // "1" with `report` (an ErrorReport), and removes it, as a refused
    // request is answered: the program will serve none.
    void RefuseAll(const QString &report);

    // Ends the polling for good (the main window's shutdown): a window that
    // has closed serves no request, and a check under way serves none after
    // the one it serves.
    void Stop();

    QTimer &TimerCom() { return timer_; }
    bool Polling() const { return timer_.isActive(); }

private:
    // Gives each request whose file name is not valid UTF-8 its Latin-1
    // reading as name, so that it can be served; its answer gets the
    // requester's own name back. A request whose earlier answer is still
    // there under that name is left as it is, and waits.
    void renameUndecodableRequests(const RequestFolders &folders);
    class RequestFile;
    void serve(const RequestFolders &folders, const QString &fileName, const QString &base);
    // Walks the request folders' names again and judges them: true when
    // requests are served. A refusal is said (status line and log, under
    // `routine`) when it differs from the one before, and its end too.
    bool checkFolders(const QString &routine);
    // The name of a request's answer in the output folder: the one its
    // requester gave it, for a request renamed for serving.
    QByteArray answerName(const QString &base) const;
    // Whether the request B waits for the program: not still being written
    // (its requester's lock), nor being served or left unanswered (a lock
    // in the output folder), nor waiting for an earlier answer to go.
    bool waitsForTheProgram(const RequestFolders &folders, const QStringList &files, const QString &base) const;
    // Whether the lock's and the answer's names of the request `fileName`
    // are free; one that another user's file or link takes is said once.
    bool namesFree(const RequestFolders &folders, const QString &fileName, const QString &base);
    // Says once that the name `leaf` of the output folder, `lock` or
    // answer of the request `fileName`, is taken by another user's entry.
    void sayTaken(const RequestFolders &folders, const QString &fileName, const QByteArray &leaf,
                  const struct stat &entry, bool lock);
    // Forgets the taken names that are free again (or taken anew).
    void forgetFreedNames(const RequestFolder &output);
    // The program's own work that a request waits for now (the command
    // that runs, a play under way), which ends by itself; empty when there
    // is none. What the program waits on the user for is waitingOnUser's.
    QString busyWith() const;
    // The main window's close waits.
    bool closing() const;
    // Answers the requests that have waited longer than their limit for the
    // user as refused. While the program waits on the user for `task` (in
    // the user's language; empty: it no longer does) the others go on
    // waiting, counted from the first tick that found them waiting, and
    // the deadline timer is set for the first of them; otherwise they are
    // forgotten.
    void refuseOverdue(const QString &task);
    // Answers the request "1" with `report` and removes it.
    void refuse(const RequestFolders &folders, const QString &fileName, const QString &base, const QString &report);
    // The report of a request refused because the program waits on the
    // user for `task`.
    static QString refusedReport(const QString &task);
    // Makes a request's answer whole, then removes the request (unless it
    // was replaced meanwhile) and our lock `lock`.
    void deliver(const RequestFile &request, const QString &base, const RequestFolders &folders,
                 const engine::FileIdentity &lock, const QByteArray &answer);
    void caption(const QString &suffix);

    RequestModeHost host_;
    QTimer timer_;
    // The mode is on: the timer runs between checks.
    bool on_ = false;
    // Stopped for good: the main window has closed.
    bool stopped_ = false;
    // The request folders of the mode, while it is on; a check under way
    // keeps those it serves, which a request may switch.
    std::shared_ptr<RequestFolders> folders_;
    // Why the folders are refused, as last said; empty while they are
    // served.
    QString refusal_;
    // The names of the output folder taken by another user's file or link
    // that were said, with what took them (its device and inode); and the
    // text said last.
    QHash<QByteArray, std::pair<dev_t, ino_t>> taken_;
    QString takenSaid_;
    // Requests renamed for serving: their base name, and the base name their
    // requester gave them.
    QHash<QString, QByteArray> rawAnswerNames_;
    // A request that waits for the user: since when, and for what.
    struct UserWait {
        QElapsedTimer since;
        QString task;
    };
    // The requests that wait for the user, by path.
    QHash<QString, UserWait> waitingOnUser_;
    // Runs the poll at the limit of the first request that waits for the
    // user, to the millisecond: the poll's own ticks come about once a
    // second, and may come early or late.
    QTimer deadline_;
};

// The main program refuses to start, for `reason` (one line): while the
// preferences switch the request mode on, each request already waiting in
// their input folder is answered "1" with the reason and removed, as a
// refused request is; otherwise nothing happens.
void RefuseWaitingRequests(const QString &reason);

// "File Exit" asked while a request is served: the rest of the request is
// not played, and the program ends once the request is answered and
// unlocked.
void ExitAfterRequest();
