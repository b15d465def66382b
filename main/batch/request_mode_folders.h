// The request folders held, not named: the input folder that requests are
// read from and removed in, and the output folder that locks and answers
// are made in, each walked once by the engine's one walk
// (file_safety/resolved_name.h) and kept open, so that every later step
// on a request, a lock or an answer is made through the folder's
// descriptor with calls that never follow a link.
//
// Whoever may write the input folder commands the program with the user's
// rights, and whoever may write the output folder may put a file or a link
// where an answer is to be made. So a folder is refused, with the reason,
// when it belongs to another user (neither the user nor root), when every
// user may write it, or when its name reached it through a symbolic link
// of another user; a folder that others of the user's group may write is
// served, as that is how a colleague hands work over.
//
// The names are walked again at every poll: they must still reach the
// folders held (their device and inode, file_safety/file_identity.h), or
// nothing is served until they do again. A folder is held from the first
// walk that finds it safe, so that a folder refused when the mode starts
// (one that another user made first, say) is never taken for the user's.
//
//     RequestFolders folders(Preferences.ComInput, Preferences.ComOutput);
//     if (const QString why = folders.check(); !why.isEmpty()) ... refused: say why ...
//     for (const QByteArray &name : folders.input().entries()) ... read it at folders.input().fd() ...
#pragma once

#include "file_safety/file_identity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <sys/stat.h>

class RequestFolder {
public:
    enum class Role { Input, Output };

    // Walks `path` (a folder's name, ending in "/") once and judges the
    // folder reached.
    RequestFolder(const QString &path, Role role);
    ~RequestFolder();
    RequestFolder(const RequestFolder &) = delete;
    RequestFolder &operator=(const RequestFolder &) = delete;

    // The folder open for reading; -1 when the walk did not reach it.
    int fd() const { return fd_; }
    const QString &path() const { return path_; }
    // Why no request is served through it, in the user's language; empty
    // when requests are.
    const QString &refusal() const { return refusal_; }
    // True when both are one folder (its device and inode).
    bool sameFolder(const RequestFolder &other) const;

    // The names of its entries as the file system holds them, folders left
    // out (a link to one is no folder of its own: it stays in).
    QList<QByteArray> entries() const;
    // The entry `name` itself, never what a link leads to; none when there
    // is no such entry.
    std::optional<struct stat> entry(const QByteArray &name) const;

private:
    QString path_;
    int fd_ = -1;
    engine::FileIdentity identity_{};
    QString refusal_;
};

class RequestFolders {
public:
    // The folders of the names `input` and `output` (each ending in "/"),
    // none held yet.
    RequestFolders(QString input, QString output);
    ~RequestFolders();
    RequestFolders(const RequestFolders &) = delete;
    RequestFolders &operator=(const RequestFolders &) = delete;

    // Walks both names again and judges what they reach; a folder found
    // safe for the first time is held from then on. Empty when requests
    // are served, else why not (the input folder's reason first): a
    // folder refused, or a name that no longer reaches the folder held.
    QString check();
    // True once both folders are held and the last check found them safe.
    bool safe() const { return safe_; }

    // The names, as the preferences give them.
    const QString &inputPath() const { return inputPath_; }
    const QString &outputPath() const { return outputPath_; }
    // The folders held: once a check has found them safe, and from then
    // on.
    const RequestFolder &input() const { return *input_; }
    const RequestFolder &output() const { return *output_; }

private:
    QString inputPath_;
    QString outputPath_;
    std::unique_ptr<RequestFolder> input_;
    std::unique_ptr<RequestFolder> output_;
    bool safe_ = false;
};

// The owner of `info` when that is another user than this one and root:
// his name as a message shows it; empty when the user or root owns it.
QString OtherUsersName(const struct stat &info);
