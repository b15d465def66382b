/*
 * Tests the memory check: MemoryFigures parses a meminfo text and a process status text into four
 * numbers, and CheckMemory appends one line per call to veldra51.log in the current directory.
 * When that log cannot be written, because it cannot be opened or because the disk is full, one
 * box reports the failure with the routine's name at its end.
 */
#include "shell/check_memory.h"

#include "shell_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The expected order is MemAvailable, MemFree, SwapFree, then VmRSS, and MemTotal is not among
// them. Two empty texts give four zeros rather than failing.
TEST(CheckMemory, FiguresFromTheSystemTexts) {
    const QString meminfo = QStringLiteral(
        "MemTotal:       16000000 kB\nMemFree:         1200 kB\nMemAvailable:    5400 kB\nSwapFree:        77 kB\n");
    const QString status = QStringLiteral("Name:\tveldra51\nVmRSS:\t   3456 kB\n");
    EXPECT_EQ(MemoryFigures(meminfo, status), (std::array<qint64, 4>{5400, 1200, 77, 3456}));
    EXPECT_EQ(MemoryFigures(QString(), QString()), (std::array<qint64, 4>{0, 0, 0, 0}));
}

TEST(CheckMemory, AppendsOneLinePerCall) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // CheckMemory writes beside the current directory, so the test moves into a temporary one and
    // moves back before any assertion that could end the test early.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    CheckMemory();
    CheckMemory();
    QDir::setCurrent(before);
    QFile log(dir.filePath(QStringLiteral("veldra51.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last CR LF
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r'));
        // After trimming the CR, each line splits on single spaces into exactly four fields.
        EXPECT_EQ(lines[i].trimmed().split(' ').size(), 4);
    }
    EXPECT_GT(lines[0].split(' ')[3].trimmed().toLongLong(), 0);  // this program's own size
}

TEST(CheckMemory, UnwritableLogIsReported) {
    QTemporaryDir dir;
    // A directory named like the log makes opening it for writing fail, which is expected to give
    // exactly one box.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("veldra51.log")));  // a directory in its place
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    BoxRecorder boxes;
    CheckMemory();
    QDir::setCurrent(before);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(QStringLiteral("Routine =  FormMain.CheckMemory")));
}

TEST(CheckMemory, AFullDiskIsReported) {
    // Opening /dev/full succeeds but every write fails, so this case reaches the write failure
    // rather than the open failure. Systems without the device skip it.
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no device that is always full";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("veldra51.log"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    BoxRecorder boxes;
    CheckMemory();
    QDir::setCurrent(before);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(QStringLiteral("Routine =  FormMain.CheckMemory")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
