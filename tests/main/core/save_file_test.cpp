// Files written whole or not at all: a write that fails half-way (a full
// disk, simulated by a file-size limit) leaves the old file as it was and no
// temporary file beside it, and says so.
#include "core/save_file.h"

#include "file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

TEST(SaveFile, WritesWholeAndReplaces) {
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
TEST(SaveFile, AFullDiskKeepsTheOldFileAndSaysWhy) {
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
TEST(SaveFile, AStreamedPictureOnAFullDiskKeepsTheOldFile) {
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

TEST(SaveFile, AFolderThatIsNotThereOrACancelWritesNothing) {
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

// A target that is there but no regular file (a pipe, a device, a folder, a
// loop of links) or that has no write bits is refused with the reason and
// stays as it was: a rename would have put a regular file in its place, and
// where write bits are not checked (as root) a read-only file would have
// been overwritten.
TEST(SaveFile, ATargetThatIsNoRegularWritableFileIsRefused) {
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {
        {"pipe.lst", "it is not a regular file"},
        {"null.lst", "it is not a regular file"},
        {"folder.lst", "it is not a regular file"},
        {"loop.lst", "symbolic links"},
        {"locked.lst", "it is read-only"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto local = [&dir](const char *name) { return QFile::encodeName(dir.filePath(name)); };
    ASSERT_EQ(::mkfifo(local("pipe.lst").constData(), 0600), 0);
    // A device node of its own (where the system lets one be made): a link
    // to a system device would put that device at risk if the refusal
    // failed.
    const bool device = ::mknod(local("null.lst").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.lst"));
    ASSERT_EQ(::symlink("loop2.lst", local("loop.lst").constData()), 0);
    ASSERT_EQ(::symlink("loop.lst", local("loop2.lst").constData()), 0);
    put(dir.filePath("locked.lst"), kOld);
    ASSERT_EQ(::chmod(local("locked.lst").constData(), 0444), 0);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!device && std::string_view(c.name) == "null.lst") continue;
        QString error;
        EXPECT_FALSE(SaveFileWhole(dir.filePath(c.name), "new\r\n", &error));
        EXPECT_TRUE(error.contains(c.reason)) << qPrintable(error);
        WholeFile streamed(dir.filePath(c.name));
        EXPECT_FALSE(streamed.open(&error));
        EXPECT_TRUE(error.contains(c.reason)) << qPrintable(error);
    }
    struct stat info {};
    ASSERT_EQ(::stat(local("pipe.lst").constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (device) {
        ASSERT_EQ(::stat(local("null.lst").constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    ASSERT_EQ(::lstat(local("loop.lst").constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(local("locked.lst").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(bytesOf(dir.filePath("locked.lst")), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// A link to a regular file still writes the file it points to, and the link
// stays a link.
TEST(SaveFile, ALinkToARegularFileWritesThatFile) {
    const OldFile old("a.lst");
    ASSERT_TRUE(QFile::link("a.lst", old.dir.filePath("link.lst")));
    QString error;
    EXPECT_TRUE(SaveFileWhole(old.dir.filePath("link.lst"), "new\r\n", &error)) << qPrintable(error);
    EXPECT_EQ(bytesOf(old.path), "new\r\n");
    EXPECT_TRUE(QFileInfo(old.dir.filePath("link.lst")).isSymLink());
}

}  // namespace
