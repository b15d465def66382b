// A folder of targets that are there but are no regular file that may be
// written: a pipe, a device node, a folder, a loop of symbolic links and a
// file without write bits. A save over any of them must be refused with
// the reason, and each must stay what it was (a rename would have put a
// regular file in its place; where write bits are not checked, as root, the
// read-only file would have been overwritten).
#pragma once

#include "fifo_feeder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <span>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class UnwritableTargets {
public:
    struct Target {
        const char *name;
        const char *reason;  // what the refusal says
    };

    // The targets in a new folder; the read-only file holds `lockedContent`.
    // The pipe feeds a reader that would open it the blocking way, so that
    // such a fault fails the test instead of hanging it.
    explicit UnwritableTargets(const QByteArray &lockedContent)
        : locked_(lockedContent), pipe_(dir_.filePath(QStringLiteral("pipe.lst"))) {
        // A device node of its own (where the system lets one be made): a
        // link to a system device would put that device at risk if the
        // refusal failed.
        device_ = ::mknod(local("null.lst").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        made_ = dir_.isValid() && pipe_.ok() && QDir(dir_.path()).mkdir(QStringLiteral("folder.lst")) &&
                ::symlink("loop2.lst", local("loop.lst").constData()) == 0 &&
                ::symlink("loop.lst", local("loop2.lst").constData()) == 0 && writeLocked();
        before_ = entries();
    }

    // False when a target could not be made.
    bool made() const { return made_; }
    // Whether the device node could be made; its target is passed over
    // otherwise.
    bool device() const { return device_; }

    static std::span<const Target> targets() {
        static const Target kTargets[] = {
            {"pipe.lst", "it is not a regular file"},
            {"null.lst", "it is not a regular file"},
            {"folder.lst", "Is a directory"},
            {"loop.lst", "symbolic links"},
            {"locked.lst", "it is read-only"},
        };
        return kTargets;
    }

    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QByteArray local(const char *name) const { return QFile::encodeName(path(name)); }

    // Every target is still what it was and nothing was added beside them.
    void expectUnchanged() const {
        struct stat info {};
        ASSERT_EQ(::stat(local("pipe.lst").constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        if (device_) {
            ASSERT_EQ(::stat(local("null.lst").constData(), &info), 0);
            EXPECT_TRUE(S_ISCHR(info.st_mode));
        }
        ASSERT_EQ(::lstat(local("loop.lst").constData(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        ASSERT_EQ(::stat(local("locked.lst").constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u);
        QFile locked(path("locked.lst"));
        ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
        EXPECT_EQ(locked.readAll(), locked_);
        EXPECT_EQ(entries(), before_);
    }

private:
    bool writeLocked() {
        QFile file(path("locked.lst"));
        if (!file.open(QIODevice::WriteOnly) || file.write(locked_) != locked_.size()) return false;
        file.close();
        return ::chmod(local("locked.lst").constData(), 0444) == 0;
    }
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
    QByteArray locked_;
    FifoFeeder pipe_;
    bool device_ = false;
    bool made_ = false;
    QStringList before_;
};
