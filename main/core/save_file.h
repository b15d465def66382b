// Writing a file of the main program whole or not at all, by the rules of
// every file the system writes (engine/file_safety/safe_write.h), the same
// unit as the engine's outputs: the bytes go to a temporary file beside the
// target; every write, the final flush and the sync to disk are checked,
// and only then is the temporary file renamed over the target. On any
// failure (a full disk, a file-size limit, a read-only folder) the
// temporary file is removed, the target stays as it was, and the caller
// gets the reason to report (the system's text, without the path). The
// file the name reaches is refused before anything is written when it is
// no regular file ("it is not a regular file", a folder "Is a directory",
// a loop of links, a name ending in a slash) or has no write bits ("it is
// read-only"). A new file takes the mode that the system gives any new
// file there (the umask, or the folder's default access list), as the
// engine's outputs do.
//
// The target is held while it is written (engine/file_safety/file_hold.h,
// the hold the engine's commands take; a new one through its claim), so
// that a save waits for a command that is changing or creating the file
// and comes after it. The wait ends by itself (core/hold_waits.h: a few
// seconds, or a request's limit): when the file stays in use the save
// fails with "it is in use by another command"; when it cannot be locked
// at all, with "it cannot be locked against other commands: " and the
// system's reason. Meanwhile the window repaints, the status line says
// what the save waits for, and a click on it stops the wait, with the same
// reason. After the rename the target's folder is synced too, so that a
// power cut does not bring the old file back; a failed sync fails the save
// with its reason (the new file is then in place). A change of a file's
// content (reading it, changing, saving) holds it with its own FileHold
// from before the reading; the save shares that hold.
// The new file carries what the old one carried (engine/file_safety/
// file_attributes.h): its owner and group, its mode, its access list and
// other extended attributes. An access list or a security label that
// cannot be kept fails the save with the reason, the old file as it was;
// another attribute is dropped, and a message says so after the save; so
// does a line about files beside it named like another user's leftovers
// (engine/file_safety/left_behind.h). Where the program may not give the
// new file the old one's owner and group (another user's file that its
// access list or its group lets this user write), the new content is
// copied over the old in place instead (engine/file_safety/in_place_file.h),
// so that the file stays its owner's with all it carries; a failure of
// that copy puts the old content back and says so. A target named through
// a symbolic link (a chain of links, one whose target is not there yet) is
// the file the link leads to, written beside it; the link stays. The name
// is walked once (engine/file_safety/resolved_name.h) and every later step
// is made in the folder reached, on the file's name there, never through a
// link. A file-size limit fails the write with its reason instead of
// ending the program.
//
// Every file the main program writes goes through here: lists, projects,
// texts, pictures, legend files, digitized maps, header exports, request
// answers and printed documents.
//
//     QString error;
//     if (!SaveFileWhole(path, bytes, &error)) ErrorMessage(error, label);
//
// A writer that streams into a device (a picture encoder, a PDF writer)
// uses WholeFile:
//
//     WholeFile file(path);
//     if (!file.open(&error)) ...;
//     picture.save(file.device(), "BMP");
//     if (!file.commit(&error)) ...;
#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include "file_safety/file_hold.h"
#include "file_safety/safe_write.h"

class WholeFile {
public:
    explicit WholeFile(const QString &path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Holds an existing target and creates the temporary file beside it.
    // False with the reason when the target is refused, stays in use or
    // the file cannot be created.
    bool open(QString *error);
    // The temporary file, for writers that stream into a device. Each write
    // reaches the file at once, and one that is not written whole makes
    // the commit fail, whether or not the writer looks at its result.
    QIODevice *device();
    // Appends `bytes`; false when they were not all written.
    bool write(const QByteArray &bytes);
    // Checks that everything written reached the disk, renames the
    // temporary file over the target and syncs the target's folder. False
    // with the reason otherwise; the target is then unchanged and the
    // temporary file gone, except after a failed sync of the folder.
    bool commit(QString *error);
    // Marks the content as not whole (the writer failed): the commit then
    // fails with `why`.
    void fail(const QString &why);
    // Drops what was written; the target stays as it was.
    void cancel();

private:
    // Writes through to the temporary file and notes a write that was not
    // written whole.
    class Device : public QIODevice {
    public:
        explicit Device(WholeFile &owner) : owner_(owner) {}

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 size) override;

    private:
        WholeFile &owner_;
    };

    QString reason() const;
    qint64 writeWhole(const char *data, qint64 size);
    // Says what the write left to say: the attributes it dropped and the
    // files named like another user's leftovers beside the file.
    void showNotices();

    const QString path_;       // the target as the caller named it
    engine::SafeWrite write_;  // the write itself: walk, hold, temporary file, commit
    QFile file_;               // writes to the temporary file
    Device device_{*this};
    bool failed_ = false;
    QString failure_;
};

// Writes `bytes` as the whole content of `path`. False with the reason in
// `error` when the file could not be written whole; the old file, if any,
// is then as it was.
bool SaveFileWhole(const QString &path, const QByteArray &bytes, QString *error);

// The main program's form of the engine's hold_file (file_safety/file_hold.h):
// holds the file at `path` for a change of its content, from before it is
// read until it is saved again (the save shares the hold), and gives the
// reason of a refusal to the caller for its own message instead of setting
// the engine's pending error. False with the reason when it stays in use
// ("it is in use by another command", in the engine's words), the wait for
// it was stopped, or it cannot be locked.
bool HoldFile(engine::FileHold &hold, const QString &path, QString *error);
