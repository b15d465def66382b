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
// - Its inputs. A save over a file that a display window shows (any file
//   its command list names), or that the save's command reads, is refused
//   as the engine refuses an output that is one of its inputs, before
//   anything is written. A save that writes files of a kind a window may
//   show on purpose (the text a text window edits, the map a digitizing
//   extends, a colour table, a legend, a list) names that kind: a window's
//   file of it stays writable.
// - Its words. The reason of a refusal or a failure is handed to the
//   caller to follow the file's name in its own message, the program's and
//   the write's own reasons in the interface language, the system's in its
//   own words.
// - Its wait. A held file is waited for as core/hold_waits.h says (a few
//   seconds, or a request's limit), the status line saying what for, a
//   click on it stopping the wait.
// - Its notices. Once the save is made or abandoned, a message box says
//   each attribute the new file could not carry and the line of other
//   users' files beside it named like leftovers (core/engine_notices.h
//   words it in the interface language).
// - A file-size limit fails the save with its reason instead of ending the
//   program.
//
//     QString error;
//     if (!SaveFileWhole(path, bytes, &error)) ErrorMessage(WithReason(ShownName(path), error), label);
//
//     WholeFile file(path, {.read = {imagePath}});
//     if (!file.open(&error)) ...;
//     picture.save(file.device(), "BMP");
//     if (!file.commit(&error)) ...;
#pragma once

#include "core/seam.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

#include "file_safety/safe_write.h"

// What a save is made from, and so must not replace.
struct SaveInputs {
    // The files its command reads (the image whose header it exports).
    QStringList read = {};
    // The parameter variables, by settings key ("TxtName", "MapName"), of
    // the files of the kind the save writes: a window's file of that kind
    // is what the save edits, and no input of it.
    QStringList writes = {};
};

// The files that the display windows show, leaving out those named by the
// parameter variables `kinds` (settings keys). The program binds its
// windows' command lists; without windows, none.
inline Seam<std::function<QStringList(const QStringList &kinds)>> filesWindowsShow;

class WholeFile {
public:
    explicit WholeFile(const QString &path, SaveInputs inputs = {});
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Holds an existing target and creates the temporary file beside it.
    // False with the reason when the target is refused (one of the save's
    // inputs among them), stays in use or the file cannot be created.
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
    const SaveInputs inputs_;  // what the save is made from
    engine::SafeWrite write_;  // the write itself: walk, hold, temporary file, commit
    QFile file_;               // writes to the temporary file
    Device device_{*this};
    bool failed_ = false;
    QString failure_;
};

// Writes `bytes` as the whole content of `path`. False with the reason in
// `error` when the file could not be written whole; the old file, if any,
// is then as it was.
bool SaveFileWhole(const QString &path, const QByteArray &bytes, QString *error, SaveInputs inputs = {});

// Why a save that writes files of the kinds `writes` (as SaveInputs) would
// refuse `path` because a display window shows that file, said before the
// save, where a question would otherwise come first (whether to overwrite
// it): the name and the reason of WholeFile's own refusal; empty when no
// window shows the file (or none but as a file of those kinds).
QString ShownFileRefusal(const QString &path, const QStringList &writes);

// The program's words for why a save does not begin: its own refusals and
// the write's other reasons in the interface language (core/write_reasons.h),
// the system's reasons as they are, the names in them as the write showed
// them.
QString SaveRefusalText(const engine::WriteStart &start);
