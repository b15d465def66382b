// Writing a file of the main program whole or not at all. The bytes go to a
// temporary file beside the target; every write, the final flush and the
// sync to disk are checked, and only then is the temporary file renamed over
// the target. On any failure (a full disk, a file-size limit, a read-only
// folder) the temporary file is removed, the target stays as it was, and the
// caller gets the reason to report (the system's text, without the path).
// An existing target that is not a regular file (a pipe, a device, a
// folder, a loop of links) or has no write bits is refused before anything
// is written: "it is not a regular file", "it is read-only".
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
#include <QIODevice>
#include <QSaveFile>
#include <QString>

class WholeFile {
public:
    explicit WholeFile(const QString &path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Creates the temporary file beside the target. False with the reason
    // when the target is refused or the file cannot be created.
    bool open(QString *error);
    // The temporary file, for writers that stream into a device. Each write
    // reaches the file at once, and one that is not written whole makes
    // the commit fail, whether or not the writer looks at its result.
    QIODevice *device();
    // Appends `bytes`; false when they were not all written.
    bool write(const QByteArray &bytes);
    // Checks that everything written reached the disk and renames the
    // temporary file over the target. False with the reason otherwise; the
    // target is then unchanged and the temporary file gone.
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

    QSaveFile file_;
    Device device_{*this};
    bool failed_ = false;
    QString failure_;
};

// Writes `bytes` as the whole content of `path`. False with the reason in
// `error` when the file could not be written whole; the old file, if any,
// is then as it was.
bool SaveFileWhole(const QString &path, const QByteArray &bytes, QString *error);
