// The program itself, offscreen: veldra51 started in a directory with the
// command line 'Batch Play, "main.cmd"' plays that file, which loops over
// three years with a For, branches with If, plays a nested file that builds
// one list file per year with "Batch Build List", and ends with "File Exit".
// The list files hold exactly the expected lines and the program exits 0.
#include "qt_print.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

void writeLines(const QString &path, const QStringList &lines) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString &line : lines) file.write(line.toUtf8() + "\r\n");
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(BatchProgram, CommandLinePlaysAFileAndExits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    writeLines(d + "/main.cmd",
               {
                   "# three years of lists",
                   "Batch Variable Set, \"dir, " + d + "\"",
                   "Batch For Begin, \"year, 2001, 2003, 1\"",
                   "\tBatch If Begin, \"%year%=2002\"",
                   "\t\tBatch Variable Set, \"kind, wet\"",
                   "\tBatch If Else, \"\"",
                   "\t\tBatch Variable Set, \"kind, dry\"",
                   "\tBatch If End, \"\"",
                   "\tBatch Play, \"list.cmd\"",
                   "Batch For End, \"\"",
                   "File Exit, \"\"",
               });
    writeLines(
        d + "/list.cmd",
        {"Batch Build List, \"%dir%/y%year%.lst, LIST, A,", "  1, %dir%/%year%_%kind%.img, 2, %dir%/%year%_b.img\""});

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", d + "/config");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(d);
    program.start(QStringLiteral(VELDRA51_PATH), {"Batch Play, \"main.cmd\""});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool finished = program.waitForFinished(60000);
    if (!finished) program.kill();
    ASSERT_TRUE(finished);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray b = d.toUtf8();
    EXPECT_EQ(contents(d + "/y2001.lst"), "LIST, A\r\n1, " + b + "/2001_dry.img\r\n2, " + b + "/2001_b.img\r\n");
    EXPECT_EQ(contents(d + "/y2002.lst"), "LIST, A\r\n1, " + b + "/2002_wet.img\r\n2, " + b + "/2002_b.img\r\n");
    EXPECT_EQ(contents(d + "/y2003.lst"), "LIST, A\r\n1, " + b + "/2003_dry.img\r\n2, " + b + "/2003_b.img\r\n");
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
