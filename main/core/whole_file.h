// Writing a file of the main program whole or not at all: WholeFile for a
// writer that streams into a device (a picture encoder, a PDF writer),
// SaveFileWhole for bytes at hand. Every file the main program writes goes
// through here: lists, projects, texts, pictures, colour tables, legend
// files, digitized maps, header exports, request answers and printed
// documents.
//
// The write itself (the name walked once, the refusals of what it reaches,
// the hold against other commands, the temporary file beside it, the
// rename, the folder's sync, what a replacement carries, another user's
// file changed in place) follows the rules of every file the system
// writes: engine/file_safety/safe_write.h says them. What this wrapper
// adds for the main program:
//
// - Its words. The reason of a refusal or a failure is handed to the
//   caller to follow the file's name in its own message.
// - Its wait. A held file is waited for as core/hold_waits.h says (a few
//   seconds, or a request's limit), the status line saying what for, a
//   click on it stopping the wait.
// - Its notices. Once the save is made or abandoned, a message box says
//   each attribute the new file could not carry and the line of other
//   users' files beside it named like leftovers.
// - A file-size limit fails the save with its reason instead of ending the
//   program.
//
//     QString error;
//     if (!SaveFileWhole(path, bytes, &error)) ErrorMessage(WithReason(ShownName(path), error), label);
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
