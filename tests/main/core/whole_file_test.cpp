// Files written whole or not at all: a write that fails half-way (a full
// disk, simulated by a file-size limit) leaves the old file as it was and no
// temporary file beside it, and says so. A save waits for another command
// that is changing the file, and a rewritten file keeps its owner, access
// list and attributes (another user's save too); an attribute that guards
// no access and cannot be kept is dropped with a message; a save through a
// link writes the link's target.
#include "core/whole_file.h"
#include "core/hold_file.h"

#include "core/language.h"

#include "common/pending_error.h"
#include "common/user_name.h"
#include "file_safety/ending_signals.h"
#include "file_safety/folder_sync.h"
#include "file_safety/output_file.h"
#include "file_safety/resolved_name.h"

#include "../../engine/access_list.h"
#include "../../engine/child_as_user.h"
#include "file_size_limit.h"
#include "message_recorder.h"
#include "other_command.h"
#include "unwritable_targets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace VELDRA_TEST_FILE {

namespace {

const QByteArray kOld = "the old content of the file\r\n";

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A temporary folder holding the file `name` with the old content.
struct OldFile {
    explicit OldFile(const char *name) : path(dir.filePath(name)) { put(path, kOld); }
    // Every file of the folder, hidden ones too: a temporary file left
    // behind shows here.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    const QString path;
};

TEST(WholeFile, WritesWholeAndReplaces) {
    const OldFile old("a.lst");
    QString error;
    EXPECT_TRUE(SaveFileWhole(old.path, "new\r\n", &error)) << qPrintable(error);
    EXPECT_EQ(bytesOf(old.path), "new\r\n");
    EXPECT_TRUE(SaveFileWhole(old.path, QByteArray(), &error)) << qPrintable(error);
    EXPECT_EQ(bytesOf(old.path), "");
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// Sizes below, at and above the toolkit's write buffer: a small file whose
// only write stays in the buffer until the end is the case the toolkit's own
// commit lets through.
TEST(WholeFile, AFullDiskKeepsTheOldFileAndSaysWhy) {
    const qsizetype sizes[] = {100, 4000, 16384, 40000};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const OldFile old("a.lst");
        QString error;
        {
            FileSizeLimit full(64);
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(SaveFileWhole(old.path, QByteArray(size, 'x'), &error));
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(bytesOf(old.path), kOld);
        EXPECT_EQ(old.files(), QStringList({"a.lst"}));
    }
}

// A writer that streams into the device (a picture encoder) fails the same
// way.
TEST(WholeFile, AStreamedPictureOnAFullDiskKeepsTheOldFile) {
    const OldFile old("p.bmp");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    WholeFile file(old.path);
    QString error;
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.ok());
        ASSERT_TRUE(file.open(&error)) << qPrintable(error);
        picture.save(file.device(), "BMP");
        EXPECT_FALSE(file.commit(&error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytesOf(old.path), kOld);
    EXPECT_EQ(old.files(), QStringList({"p.bmp"}));
}

TEST(WholeFile, AFolderThatIsNotThereOrACancelWritesNothing) {
    const OldFile old("a.lst");
    QString error;
    EXPECT_FALSE(SaveFileWhole(old.dir.filePath("no/such/a.lst"), "x", &error));
    EXPECT_FALSE(error.isEmpty());

    {
        WholeFile file(old.path);
        ASSERT_TRUE(file.open(&error));
        EXPECT_TRUE(file.write("half"));
        file.cancel();
    }
    {
        WholeFile dropped(old.path);
        ASSERT_TRUE(dropped.open(&error));
        EXPECT_TRUE(dropped.write("dropped unfinished"));
    }
    EXPECT_EQ(bytesOf(old.path), kOld);
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// A target that is there but no regular writable file is refused with the
// reason and stays as it was (unwritable_targets.h).
TEST(WholeFile, ATargetThatIsNoRegularWritableFileIsRefused) {
    const UnwritableTargets targets(kOld);
    ASSERT_TRUE(targets.made());
    for (const UnwritableTargets::Target &target : UnwritableTargets::targets()) {
        SCOPED_TRACE(target.name);
        if (!targets.device() && std::string_view(target.name) == "null.lst") continue;
        QString error;
        EXPECT_FALSE(SaveFileWhole(targets.path(target.name), "new\r\n", &error));
        EXPECT_TRUE(error.contains(target.reason)) << qPrintable(error);
        WholeFile streamed(targets.path(target.name));
        EXPECT_FALSE(streamed.open(&error));
        EXPECT_TRUE(error.contains(target.reason)) << qPrintable(error);
    }
    targets.expectUnchanged();
}

// A file-size limit as a user's shell sets it, whose signal would end the
// program without a word: with the engine's handler of the ending signals
// in place, as the program puts it first of all, the save fails with the
// reason and the program goes on. (Run in a child process, which the
// signal would end.)
TEST(WholeFile, AFileSizeLimitFailsTheSaveRatherThanTheProgram) {
    const OldFile old("a.lst");
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        engine::remove_temporaries_on_signals();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        QString error;
        const bool saved = SaveFileWhole(old.path, QByteArray(4000, 'x'), &error);
        ::_exit(saved ? 2 : error == QStringLiteral("File too large") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytesOf(old.path), kOld);
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// A file rewritten by root keeps its owner and group (and its mode), so
// that its owner can still write it.
TEST(WholeFile, ARewrittenFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const OldFile old("a.lst");
    const QByteArray local = QFile::encodeName(old.path);
    ASSERT_EQ(::chown(local.constData(), 4321, 5432), 0);
    ASSERT_EQ(::chmod(local.constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(SaveFileWhole(old.path, "new\r\n", &error)) << qPrintable(error);
    struct stat st {};
    ASSERT_EQ(::stat(local.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 5432u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A save, and a change of the file's content (read, change, save), wait for
// a command that is changing the file and come after it: the save replaces
// the command's result, the change starts from it. So they do for a
// command that is creating the file.
TEST(WholeFile, ASaveWaitsForACommandChangingTheFile) {
    for (const bool there : {true, false}) {
        for (const bool change : {false, true}) {
            SCOPED_TRACE(std::string(there ? "a file there, " : "a new file, ") + (change ? "change" : "save"));
            const OldFile old("a.bna");
            if (!there) {
                ASSERT_TRUE(QFile::remove(old.path));
            }
            OtherCommand other(old.path, "theirs\r\n");
            ASSERT_TRUE(other.held());
            QString error;
            if (change) {
                engine::FileHold hold;
                ASSERT_TRUE(HoldFile(hold, old.path, &error)) << qPrintable(error);
                EXPECT_TRUE(SaveFileWhole(old.path, bytesOf(old.path) + "ours\r\n", &error)) << qPrintable(error);
            } else {
                EXPECT_TRUE(SaveFileWhole(old.path, "ours\r\n", &error)) << qPrintable(error);
            }
            other.end(false);
            EXPECT_EQ(bytesOf(old.path), change ? "theirs\r\nours\r\n" : "ours\r\n");
            EXPECT_EQ(old.files(), QStringList({"a.bna"}));
        }
    }
}

// A lock that fails for another reason than "in use" fails the save with
// the system's reason; the file stays as it was.
TEST(WholeFile, ALockThatFailsSaysWhy) {
    const OldFile old("a.lst");
    QString error;
    {
        engine::FailLocksWith failing(ENOLCK);
        EXPECT_FALSE(SaveFileWhole(old.path, "new\r\n", &error));
    }
    EXPECT_EQ(error, QStringLiteral("it cannot be locked against other commands: No locks available"));
    EXPECT_EQ(bytesOf(old.path), kOld);
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// After the rename the folder of the file written is synced (for a link,
// the folder of the file it points to); a failed sync fails the save with
// its reason, the new content then being in place. A cancelled save syncs
// nothing.
TEST(WholeFile, TheFolderIsSyncedAfterTheRename) {
    const OldFile old("a.lst");
    ASSERT_TRUE(QDir(old.dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(old.path, old.dir.filePath("sub/link.lst")));
    QString error;
    {
        engine::FolderSyncSeam seam;
        EXPECT_TRUE(SaveFileWhole(old.dir.filePath("sub/new.lst"), "new\r\n", &error)) << qPrintable(error);
        EXPECT_TRUE(SaveFileWhole(old.dir.filePath("sub/link.lst"), "new\r\n", &error)) << qPrintable(error);
        const QString folder = QFileInfo(old.dir.path()).canonicalFilePath();
        EXPECT_EQ(seam.folders(),
                  (std::vector<std::string>{QFile::encodeName(old.dir.filePath("sub")).toStdString(),
                                            QFile::encodeName(folder).toStdString()}));
    }
    {
        engine::FolderSyncSeam seam;
        WholeFile file(old.path);
        ASSERT_TRUE(file.open(&error));
        file.cancel();
        EXPECT_TRUE(seam.folders().empty());
    }
    {
        engine::FolderSyncSeam seam(EIO);
        EXPECT_FALSE(SaveFileWhole(old.path, "newer\r\n", &error));
        EXPECT_EQ(error, QStringLiteral("Input/output error"));
        EXPECT_EQ(bytesOf(old.path), "newer\r\n");
    }
}

// A file that stays in use is not waited for without end: the save fails
// with the reason and the file stays as it was.
TEST(WholeFile, AFileThatStaysInUseIsNotSaved) {
    const OldFile old("a.lst");
    const std::optional<std::chrono::milliseconds> was = engine::hold_wait_limit();
    engine::set_hold_wait_limit(std::chrono::milliseconds(30));
    OtherCommand other(old.path, "theirs\r\n");
    ASSERT_TRUE(other.held());
    QString error;
    EXPECT_FALSE(SaveFileWhole(old.path, "ours\r\n", &error));
    EXPECT_EQ(error, QStringLiteral("it is in use by another command"));
    other.end(true);
    engine::set_hold_wait_limit(was);
    EXPECT_EQ(bytesOf(old.path), kOld);
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// A link to a regular file still writes the file it points to, and the link
// stays a link.
TEST(WholeFile, ALinkToARegularFileWritesThatFile) {
    const OldFile old("a.lst");
    ASSERT_TRUE(QFile::link("a.lst", old.dir.filePath("link.lst")));
    QString error;
    EXPECT_TRUE(SaveFileWhole(old.dir.filePath("link.lst"), "new\r\n", &error)) << qPrintable(error);
    EXPECT_EQ(bytesOf(old.path), "new\r\n");
    EXPECT_TRUE(QFileInfo(old.dir.filePath("link.lst")).isSymLink());
}

// A link put in the target's name after the save walked it (as another
// user toggling a link in a folder others may write puts it), before the
// hold, the temporary file or the rename, is replaced by the rename, never
// followed; where it came after the old file was examined, the save may be
// refused instead. The file the link leads to keeps its bytes.
TEST(WholeFile, ALinkSwappedInAfterTheWalkIsReplacedNotFollowed) {
    constexpr int kSaveSteps = 3;  // after the walk, before the temporary file, before the rename
    for (int step = 1; step <= kSaveSteps; ++step) {
        for (const bool there : {false, true}) {
            SCOPED_TRACE(step);
            SCOPED_TRACE(there);
            QTemporaryDir dir;
            const QString victim = dir.filePath("victim.lst"), target = dir.filePath("out.lst");
            put(victim, "the victim's");
            if (there) put(target, kOld);
            int calls = 0;
            QString error;
            bool saved = false;
            {
                const engine::WriteStepSeam seam([&] {
                    if (++calls != step) return;
                    QFile::remove(target);
                    ASSERT_TRUE(QFile::link(victim, target));
                });
                saved = SaveFileWhole(target, "new\r\n", &error);
            }
            EXPECT_GE(calls, step);
            EXPECT_EQ(bytesOf(victim), "the victim's");
            if (saved) {
                EXPECT_FALSE(QFileInfo(target).isSymLink());
                EXPECT_EQ(bytesOf(target), "new\r\n");
            } else {
                EXPECT_TRUE(there);
                EXPECT_EQ(error, QStringLiteral("it was replaced by another file meanwhile"));
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList({"out.lst", "victim.lst"}));
        }
    }
}

// A link whose target is not there yet, alone or at the end of a chain,
// makes its target, read from the link's own folder; the links stay, and
// neither the temporary file nor the claim is left anywhere.
TEST(WholeFile, ALinkWhoseTargetIsMissingMakesTheTarget) {
    const struct {
        const char *what;
        std::vector<std::pair<const char *, const char *>> links;  // in run/: name, target
        const char *lands;
    } cases[] = {
        {"one link", {{"link.lst", "../results/n.lst"}}, "results/n.lst"},
        {"a chain", {{"link.lst", "mid.lst"}, {"mid.lst", "../results/n.lst"}}, "results/n.lst"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath("run") && QDir(dir.path()).mkpath("results"));
        for (const auto &[name, target] : c.links)
            ASSERT_EQ(::symlink(target, QFile::encodeName(dir.filePath(QStringLiteral("run/") + name)).constData()), 0);
        QString error;
        EXPECT_TRUE(SaveFileWhole(dir.filePath("run/link.lst"), "new\r\n", &error)) << qPrintable(error);
        EXPECT_EQ(bytesOf(dir.filePath(c.lands)), "new\r\n");
        for (const auto &[name, target] : c.links)
            EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("run/") + name)).isSymLink()) << name;
        EXPECT_EQ(QDir(dir.filePath("results")).entryList(QDir::Files | QDir::Hidden), QStringList({"n.lst"}));
        EXPECT_EQ(QDir(dir.filePath("run")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  static_cast<qsizetype>(c.links.size()));
    }
}

// A link that another user planted in a sticky folder others may write
// (as /tmp) is not followed, to an existing file of the user's or to a
// name not there yet: the save is refused saying so, the file stays,
// nothing is made, and the link stays.
TEST(WholeFile, ALinkOfAnotherUserInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("box") && QDir(dir.path()).mkpath("home"));
    const QByteArray box = QFile::encodeName(dir.filePath("box"));
    ASSERT_EQ(::chmod(box.constData(), 01777), 0);
    put(dir.filePath("home/thesis.txt"), kOld);
    for (const char *target : {"../home/thesis.txt", "../home/autostart.desktop"}) {
        SCOPED_TRACE(target);
        const QString link = dir.filePath("box/out.lst");
        const QByteArray local = QFile::encodeName(link);
        ASSERT_EQ(::symlink(target, local.constData()), 0);
        ASSERT_EQ(::lchown(local.constData(), 65534, 65534), 0);
        QString error;
        EXPECT_FALSE(SaveFileWhole(link, "new\r\n", &error));
        EXPECT_EQ(error,
                  QStringLiteral("it is a symbolic link of another user (nobody) in a sticky folder that others "
                                 "may write: not followed"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(dir.filePath("home")).entryList(QDir::Files | QDir::Hidden), QStringList({"thesis.txt"}));
        EXPECT_EQ(QDir(dir.filePath("box")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({"out.lst"}));
        ASSERT_EQ(::unlink(local.constData()), 0);
    }
    EXPECT_EQ(bytesOf(dir.filePath("home/thesis.txt")), kOld);
}

// A rewritten file keeps its access list and its other extended
// attributes byte for byte, and its mode.
TEST(WholeFile, ARewrittenFileKeepsItsAccessListAndAttributes) {
    const OldFile old("a.lst");
    const QByteArray local = QFile::encodeName(old.path);
    ::chmod(local.constData(), 0600);
    const QByteArray command = "setfacl -m u:nobody:rw,g::- '" + local + "' 2>/dev/null";
    if (std::system(command.constData()) != 0 || ::setxattr(local.constData(), "user.project", "ndvi", 4, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no access lists or user attributes";
    const auto attribute = [&](const char *name) {
        char value[1024];
        const ssize_t size = ::getxattr(local.constData(), name, value, sizeof value);
        return size < 0 ? QByteArray("(none)") : QByteArray(value, size);
    };
    const QByteArray list = attribute("system.posix_acl_access");
    struct stat before {};
    ASSERT_EQ(::stat(local.constData(), &before), 0);
    QString error;
    EXPECT_TRUE(SaveFileWhole(old.path, "new\r\n", &error)) << qPrintable(error);
    EXPECT_EQ(bytesOf(old.path), "new\r\n");
    EXPECT_EQ(attribute("system.posix_acl_access"), list);
    EXPECT_EQ(attribute("user.project"), "ndvi");
    struct stat after {};
    ASSERT_EQ(::stat(local.constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

// An attribute that the program may not set (a security attribute, for a
// user who is not root) fails the save with the reason; the old file stays.
TEST(WholeFile, AnAttributeThatCannotBeKeptFailsTheSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may set the security attribute of the case";
    const OldFile old("a.lst");
    const QByteArray local = QFile::encodeName(old.path);
    if (::setxattr(local.constData(), "security.veldra", "x", 1, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no security attributes";
    ASSERT_EQ(::chown(local.constData(), 65534, 65534), 0);  // the saving user's own file
    ::chmod(local.constData(), 0666);
    ::chmod(QFile::encodeName(old.dir.path()).constData(), 0777);
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        QString error;
        const QByteArray told = SaveFileWhole(old.path, "new\r\n", &error) ? QByteArray("saved") : error.toUtf8();
        ::_exit(::write(answer[1], told.constData(), told.size()) == told.size() ? 0 : 3);
    }
    ::close(answer[1]);
    QByteArray told;
    char buffer[512];
    for (ssize_t n = 0; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(told, "its extended attribute \"security.veldra\" cannot be kept: Operation not permitted");
    EXPECT_EQ(bytesOf(old.path), kOld);
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// An attribute that guards no access and that the new file cannot be
// given (a "user." attribute of a file its owner may write but not read)
// is dropped: the save is made, and a message says so.
TEST(WholeFile, AnAttributeThatGuardsNoAccessIsDroppedWithAWord) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const OldFile old("a.lst");
    const QByteArray local = QFile::encodeName(old.path);
    if (::setxattr(local.constData(), "user.project", "ndvi", 4, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no user attributes";
    ASSERT_EQ(::chown(local.constData(), 65534, 65534), 0);
    ::chmod(local.constData(), 0200);
    ::chmod(QFile::encodeName(old.dir.path()).constData(), 0777);
    const std::string told = answer_as_user([&] {
        MessageRecorder recorder;
        QString error;
        if (!SaveFileWhole(old.path, "new\r\n", &error)) return error.toStdString();
        QString said;
        for (const RecordedMessage &message : recorder.messages) said += message.text + u'\n';
        return said.toStdString();
    });
    EXPECT_EQ(told, local.toStdString() + ": attribute \"user.project\" dropped (Permission denied)\n");
    EXPECT_EQ(bytesOf(old.path), "new\r\n");
    EXPECT_LT(::getxattr(local.constData(), "user.project", nullptr, 0), 0);
}

// Another user whom the file's access list lets write it saves it: the
// file stays its owner's, with its mode and access list, changed in place;
// nothing is left beside it.
TEST(WholeFile, ACollaboratorsSaveLeavesTheFileItsOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    const OldFile old("a.lst");
    const QByteArray local = QFile::encodeName(old.path);
    ::chmod(QFile::encodeName(old.dir.path()).constData(), 0777);
    if (::chown(local.constData(), 4321, 4321) != 0 || !let_in(local.toStdString(), 65534, 6))
        GTEST_SKIP() << "the file system here keeps no access lists";
    const auto list = [&] {
        char stored[256];
        const ssize_t size = ::getxattr(local.constData(), kAccessList, stored, sizeof stored);
        return std::string(stored, size > 0 ? size : 0);
    };
    const std::string listBefore = list();
    struct stat before {};
    ASSERT_EQ(::stat(local.constData(), &before), 0);
    const std::string told = answer_as_user([&] {
        QString error;
        return SaveFileWhole(old.path, "new\r\n", &error) ? std::string("saved") : error.toStdString();
    });
    EXPECT_EQ(told, "saved");
    EXPECT_EQ(bytesOf(old.path), "new\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(local.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4321u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(list(), listBefore);
    EXPECT_EQ(old.files(), QStringList({"a.lst"}));
}

// Something else where a new file's claim goes (here a folder) is not
// removed: the save fails naming it.
TEST(WholeFile, WhatIsNoClaimStopsTheSaveNamingIt) {
    QTemporaryDir dir;
    const QString claim = dir.filePath(".new.lst.veldra-hold");
    ASSERT_TRUE(QDir().mkdir(claim));
    QString error;
    EXPECT_FALSE(SaveFileWhole(dir.filePath("new.lst"), "new\r\n", &error));
    EXPECT_EQ(error,
              QStringLiteral("it cannot be locked against other commands: \".new.lst.veldra-hold\" beside "
                             "it is a folder (%1's), not this program's claim: remove or rename it")
                  .arg(QString::fromStdString(engine::user_name(::geteuid()))));
    EXPECT_TRUE(QFileInfo(claim).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.lst")));
}

// A new file takes one mode whoever makes it: a save of the main program,
// an output of the engine and `touch` alike, the mode that the system
// gives any new file in the folder (666 less the umask, or what the
// folder's default access list lets, which the umask does not narrow).
TEST(WholeFile, ANewFileTakesOneModeWhoeverMakesIt) {
    for (const NewFileModeCase &c : kNewFileModes) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString folder = dir.filePath("shared");
        ASSERT_TRUE(QDir().mkdir(folder));
        if (c.group_rights >= 0 &&
            !give_default_list(QFile::encodeName(folder).toStdString(), 7, static_cast<uint16_t>(c.group_rights), 5))
            GTEST_SKIP() << "the file system here keeps no access lists";
        const QByteArray output = QFile::encodeName(folder + "/output.img");
        const QByteArray touched = QFile::encodeName(folder + "/touched");
        const mode_t before = ::umask(c.mask);
        QString error;
        const bool saved = SaveFileWhole(folder + "/saved.lst", "new\r\n", &error);
        engine::OutputFile out;
        const bool written = out.create(output.toStdString()) && out.commit();
        const int byTouch = ::open(touched.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ::umask(before);
        ASSERT_TRUE(saved) << qPrintable(error);
        ASSERT_TRUE(written) << engine::dll_error_message();
        ASSERT_GE(byTouch, 0);
        ::close(byTouch);
        const auto modeOf = [](const QByteArray &local) {
            struct stat st {};
            return ::stat(local.constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
        };
        EXPECT_EQ(modeOf(QFile::encodeName(folder + "/saved.lst")), c.mode);
        EXPECT_EQ(modeOf(output), c.mode);
        EXPECT_EQ(modeOf(touched), c.mode);
    }
}

}  // namespace

// A save is refused over what it is made from, as the engine refuses an
// output that is one of its inputs: a file its command reads, however it
// is named, and a file a display window shows, unless the window shows it
// as a file of the kind the save writes. Nothing is written then.
TEST(WholeFile, ASaveOverItsInputsIsRefused) {
    const OldFile old("a.img");
    const QString link = old.dir.filePath(QStringLiteral("to-a.img"));
    ASSERT_TRUE(QFile::link(old.path, link));
    const QString otherSpelling = old.dir.path() + QStringLiteral("/./a.img");
    // What the windows show: the image as an image, a table as a map's data.
    SeamScope scope;
    QStringList kindsAsked;
    scope.replace(filesWindowsShow, [&](const QStringList &kinds) {
        kindsAsked = kinds;
        return kinds.contains(QStringLiteral("ImgName")) ? QStringList() : QStringList{old.path};
    });
    const struct {
        const char *what;
        QString target;
        SaveInputs inputs;
        bool saved;
    } cases[] = {
        {"a file its command reads", old.path, {.read = {old.path}}, false},
        {"the same file spelt otherwise", otherSpelling, {.read = {old.path}}, false},
        {"the same file through a link", link, {.read = {otherSpelling}}, false},
        {"a file a window shows", old.path, {}, false},
        {"a window's file of the kind the save writes", old.path, {.writes = {QStringLiteral("ImgName")}}, true},
        {"a read file that is not there",
         old.dir.filePath(QStringLiteral("b.img")),
         {.read = {QStringLiteral("c")}},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(SaveFileWhole(c.target, "new\r\n", &error, c.inputs), c.saved) << qPrintable(error);
        EXPECT_EQ(kindsAsked, c.inputs.writes);
        if (c.saved) continue;
        EXPECT_EQ(error, QStringLiteral("it is also an input of the command"));
        EXPECT_EQ(bytesOf(old.path), kOld);
        WholeFile streamed(c.target, c.inputs);
        EXPECT_FALSE(streamed.open(&error));
    }
    EXPECT_FALSE(old.files().join(u' ').contains(QLatin1String("veldra")));
}

// The program's own refusals of a save, and of a hold, in the interface
// language; the system's reasons as the system words them.
TEST(WholeFile, RefusalsSpeakTheInterfaceLanguage) {
    const UnwritableTargets targets(kOld);
    ASSERT_TRUE(targets.made());
    const OldFile old("a.lst");
    const struct {
        const char *language;
        const char *input;
        const char *readOnly;
        const char *notRegular;
        const char *inUse;
    } cases[] = {
        {"English",
         "it is also an input of the command",
         "it is read-only",
         "it is not a regular file",
         "it is in use by another command"},
        {"French",
         "c'est aussi une entrée de la commande",
         "il est en lecture seule",
         "ce n'est pas un fichier ordinaire",
         "il est utilisé par une autre commande"},
        {"Spanish",
         "es también una entrada del comando",
         "es de solo lectura",
         "no es un archivo normal",
         "está en uso por otro comando"},
    };
    const std::optional<std::chrono::milliseconds> was = engine::hold_wait_limit();
    engine::set_hold_wait_limit(std::chrono::milliseconds(30));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageOffset(QString::fromLatin1(c.language));
        QString error;
        EXPECT_FALSE(SaveFileWhole(old.path, "new\r\n", &error, {.read = {old.path}}));
        EXPECT_EQ(error, QString::fromUtf8(c.input));
        EXPECT_FALSE(SaveFileWhole(targets.path("locked.lst"), "new\r\n", &error));
        EXPECT_EQ(error, QString::fromUtf8(c.readOnly));
        EXPECT_FALSE(SaveFileWhole(targets.path("pipe.lst"), "new\r\n", &error));
        EXPECT_EQ(error, QString::fromUtf8(c.notRegular));
        OtherCommand other(old.path, "theirs\r\n");
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(SaveFileWhole(old.path, "ours\r\n", &error));
        EXPECT_EQ(error, QString::fromUtf8(c.inUse));
        engine::FileHold hold;
        EXPECT_FALSE(HoldFile(hold, old.path, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.inUse));
        other.end(true);
    }
    engine::set_hold_wait_limit(was);
    SetLanguageOffset(QStringLiteral("English"));
    targets.expectUnchanged();
    EXPECT_EQ(bytesOf(old.path), kOld);
}

}  // namespace VELDRA_TEST_FILE
