// Whole batch runs through the main window, offscreen: the program's
// command line plays main.cmd. One loops over three years with a For,
// branches with If, plays a nested file that builds one list file per year
// with "Batch Build List", and ends with "File Exit" (the display engine
// evaluates the expressions); others play processing lines that fail, and
// command files of each text encoding against the console program.
#include "batch_bench.h"
#include "orb_image.h"
#include "program_wiring.h"

#include "../../engine/not_images.h"
#include "core/program_libraries.h"
#include "projects/form_process.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

class BatchEndToEnd : public BatchBench {
protected:
    void TearDown() override {
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        BatchBench::TearDown();
    }
    void writeBytes(const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray bytes(const QString &name) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Plays the batch file `name` from the program's command line through
    // the program's own wiring. A run window that stays once its command has
    // failed has its button pressed, as a person would.
    void play(const QString &name) {
        QTimer runWindowButton;
        runWindowButton.setInterval(20);
        QObject::connect(&runWindowButton, &QTimer::timeout, [] {
            if (auto *run = FormProcess::Showing())
                if (run->RunCondition() == FormProcess::Condition::Finished) run->ButtonCancel->click();
        });
        runWindowButton.start();
        ProgramLinks links;
        const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
        FormMain form(libraries + "/veldra51", libraries, "Batch Play, \"" + dir.filePath(name) + "\"");
        replaced.replace(batchMenuOpened, *batchMenuOpened);
        ConnectKeepingTestSinks(links, form, replaced);
        ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    }
    // Runs the console program on a command file in the test's folder.
    QByteArray console(const QString &name) const {
        QProcess mvp5dos;
        mvp5dos.setWorkingDirectory(dir.path());
        mvp5dos.start(QStringLiteral(MVP5DOS_PATH), {dir.filePath(name)});
        EXPECT_TRUE(mvp5dos.waitForFinished(60000));
        return mvp5dos.readAllStandardOutput();
    }
};

TEST_F(BatchEndToEnd, CommandLinePlaysLoopsBranchesNestedFilesAndExits) {
    const QString d = dir.path();
    write("main.cmd",
          {
              "# three years of lists",
              line("Batch Variable Set", "dir, " + d),
              line("Batch For Begin", "year, 2001, 2003, 1"),
              "\t" + line("Batch If Begin", "%year%=2002"),
              "\t\t" + line("Batch Variable Set", "kind, wet"),
              "\tBatch If Else, \"\"",
              "\t\t" + line("Batch Variable Set", "kind, dry"),
              "\tBatch If End, \"\"",
              "\t" + line("Batch Play", "%dir%/list.cmd"),
              "Batch For End, \"\"",
              "File Exit, \"\"",
          });
    write("list.cmd",
          {"Batch Build List, \"%dir%/y%year%.lst, LIST, A,", "  1, %dir%/%year%_%kind%.img, 2, %dir%/%year%_b.img\""});

    // The program's own wiring: its dispatcher runs every line, "File Exit"
    // included. Its bindings of the batch runtime last for this test only.
    ProgramLinks links;
    const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
    FormMain form(libraries + "/veldra51", libraries, "Batch Play, \"" + d + "/main.cmd\"");
    replaced.replace(batchMenuOpened, *batchMenuOpened);
    ConnectKeepingTestSinks(links, form, replaced);
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);

    EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();
    EXPECT_EQ(read(d + "/y2001.lst"),
              "LIST, A\r\n1, " + d.toUtf8() + "/2001_dry.img\r\n2, " + d.toUtf8() + "/2001_b.img\r\n");
    EXPECT_EQ(read(d + "/y2002.lst"),
              "LIST, A\r\n1, " + d.toUtf8() + "/2002_wet.img\r\n2, " + d.toUtf8() + "/2002_b.img\r\n");
    EXPECT_EQ(read(d + "/y2003.lst"),
              "LIST, A\r\n1, " + d.toUtf8() + "/2003_dry.img\r\n2, " + d.toUtf8() + "/2003_b.img\r\n");
    EXPECT_EQ(QDir(d).entryList({"*.lst"}).size(), 3);
    EXPECT_FALSE(form.isVisible());  // "File Exit" ended the program
    EXPECT_EQ(BatchMode, kBatchIdle);
}

// A played line whose command would write an image of no column or no row
// over an existing one (a field that is no number reads as 0, as stored
// batch files expect) fails with the engine's reason and halts the batch;
// the image stays byte for byte and the lines after it do not run.
TEST_F(BatchEndToEnd, OutputsWithoutPixelsFailTheLineAndKeepTheImage) {
    const QString d = dir.path();
    engine::OrbHeader h;
    h.WIDTH = 4;
    h.HEIGHT = 3;
    writeBytes("keep.img", orbImageBytes(h, QByteArray(12, '\x07')));
    h.WIDTH = h.HEIGHT = 3;
    writeBytes("in.img", orbImageBytes(h, QByteArray(9, '\x05')));
    const QString keep = d + "/keep.img";
    const QString width0 = "Width 0: the image would be 0 pixels wide; give a width of 1 to 32767";
    const struct {
        QString line;
        QString reason;
        const char *routine;
    } cases[] = {
        {line("Process Images New", keep + ", abc, 30, 9"), width0, "pix_proc.process_new"},
        {line("Process Images New", keep + ", , 30, 9"), width0, "pix_proc.process_new"},
        {line("Process Images New", keep + ", 30, 0.4, 9"),
         "Height 0: the image would be 0 pixels high; give a height of 1 to 32767",
         "pix_proc.process_new"},
        {line("Process Images Compress", d + "/in.img, " + keep + ", 4"),
         "Compression factor 4: image " + d +
             "/in.img is 3 pixels wide and 3 high, so the compressed image would be 0 pixels wide and 0 high; "
             "give a factor of 1 to 3",
         "pix_proc.process_compress"},
        {line("Process Header Change Value", keep + ", WIDTH, 0"), width0, "toplevel.proc_header_change"},
    };
    const QByteArray before = bytes("keep.img");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        reports().clear();
        write("main.cmd", {c.line, line("Process Images New", d + "/after.img, 2, 2, 0"), "File Exit, \"\""});
        play("main.cmd");
        ASSERT_EQ(reports().size(), 2u) << messages().join(" | ").toStdString();
        EXPECT_EQ(reports()[0].message, c.reason);
        EXPECT_EQ(reports()[0].routine, c.routine);
        EXPECT_TRUE(reports()[1].message.startsWith("Batch file execution halted"));
        EXPECT_EQ(bytes("keep.img"), before);
        EXPECT_FALSE(QFile::exists(d + "/after.img"));
        EXPECT_EQ(BatchMode, kBatchIdle);
    }
}

// Played header lines write a header only into an image of this system: a
// vector map, a colour table and a workbook (files a header line has been
// pointed at by mistake) are refused with the engine's reason, each kept
// byte for byte, and the batch halts; an image takes the header.
TEST_F(BatchEndToEnd, HeaderLinesWriteOnlyIntoImages) {
    const QString d = dir.path();
    writeBytes("map.bna", QByteArray::fromStdString(not_images::vector_map()));
    writeBytes("grey.clr", QByteArray::fromStdString(not_images::colour_table()));
    writeBytes("table.xlsx", QByteArray::fromStdString(not_images::workbook()));
    ASSERT_FALSE(bytes("table.xlsx").isEmpty());
    engine::OrbHeader h;
    h.WIDTH = 4;
    h.HEIGHT = 3;
    writeBytes("i.img", orbImageBytes(h, QByteArray(12, '\x07')));

    const QString edit = ", T, 0, 3, 3, 4, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0";
    const struct {
        const char *command;
        QString values;
        const char *routine;
    } commands[] = {
        {"Process Header Change Value", ", TITLE, T", "toplevel.proc_header_change"},
        {"Process Header Edit", edit, "ProcessHeaderSave"},
    };
    for (const auto &command : commands) {
        const struct {
            const char *file, *what;
        } files[] = {
            {"map.bna", "a text file"}, {"grey.clr", "a text file"}, {"table.xlsx", "a zip package (a workbook)"}};
        for (const auto &[file, what] : files) {
            SCOPED_TRACE(std::string(command.command) + " " + file);
            reports().clear();
            const QByteArray before = bytes(file);
            write("main.cmd", {line(command.command, d + "/" + file + command.values), "File Exit, \"\""});
            play("main.cmd");
            ASSERT_EQ(reports().size(), 2u) << messages().join(" | ").toStdString();
            EXPECT_EQ(reports()[0].message,
                      d + "/" + file + " is " + QString::fromLatin1(what) + ", not an ORB image.");
            EXPECT_EQ(reports()[0].routine, command.routine);
            EXPECT_TRUE(reports()[1].message.startsWith("Batch file execution halted"));
            EXPECT_EQ(bytes(file), before);
        }
        SCOPED_TRACE(command.command);
        reports().clear();
        write("main.cmd", {line(command.command, d + "/i.img" + command.values), "File Exit, \"\""});
        play("main.cmd");
        EXPECT_TRUE(reports().empty()) << messages().join(" | ").toStdString();
        EXPECT_EQ(bytes("i.img").mid(38, 80).trimmed(), "T");
        EXPECT_EQ(bytes("i.img").mid(512), QByteArray(12, '\x07'));
    }
}

// One command file in Latin-1, one in UTF-8 and one in plain ASCII play in
// the program and run in the console program alike: an accented folder is
// found, and a title reaches the header as UTF-8 in both.
TEST_F(BatchEndToEnd, CommandFilesInEachEncodingDoTheSameInBothPrograms) {
    engine::OrbHeader h;
    h.WIDTH = h.HEIGHT = 2;
    const QByteArray image = orbImageBytes(h, QByteArray(4, '\x05'));
    const struct {
        const char *encoding;
        QByteArray (*encode)(const QString &);
        QString folder;  // as the system names it (UTF-8)
        QString title;
    } cases[] = {
        {"Latin-1",
         [](const QString &text) { return text.toLatin1(); },
         QStringLiteral("d\u00e9cade"),
         QStringLiteral("R\u00e9gion du Nord")},
        {"UTF-8",
         [](const QString &text) { return text.toUtf8(); },
         QStringLiteral("for\u00eat"),
         QStringLiteral("For\u00eat class\u00e9e")},
        {"ASCII", [](const QString &text) { return text.toUtf8(); }, QStringLiteral("plain"), QStringLiteral("Plain")},
    };
    // The lines of one run over the images of `folder`.
    const auto lines = [](const QString &folder, const QString &title) {
        return line("Process Header Change Value", folder + "/in.img, TITLE, " + title) + "\r\n" +
               line("Process Images Compress", folder + "/in.img, " + folder + "/c.img, 1") + "\r\n";
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        reports().clear();
        const QString program = c.folder + "/program", console = c.folder + "/console";
        for (const QString &folder : {program, console}) {
            QDir(dir.path()).mkpath(folder);
            writeBytes(folder + "/in.img", image);
        }
        // The program names the files whole; the console from its working
        // folder.
        writeBytes("main.cmd", c.encode(lines(dir.filePath(program), c.title) + "File Exit, \"\"\r\n"));
        writeBytes("console.cmd", c.encode(lines(console, c.title)));
        play("main.cmd");
        EXPECT_TRUE(reports().empty()) << messages().join(" | ").toStdString();
        const QByteArray out = this->console("console.cmd");
        EXPECT_TRUE(out.endsWith("cmd file complete...\n")) << out.toStdString();

        const QByteArray title = c.title.toUtf8() + QByteArray(engine::kOrbTitleLength - c.title.toUtf8().size(), ' ');
        for (const QString &folder : {program, console}) {
            EXPECT_EQ(bytes(folder + "/in.img").mid(engine::orb_offset::TITLE, engine::kOrbTitleLength), title)
                << folder.toStdString();
            EXPECT_EQ(bytes(folder + "/c.img").size(), 512 + 4) << folder.toStdString();
        }
        EXPECT_EQ(bytes(program + "/c.img"), bytes(console + "/c.img"));
    }
}

// A batch file whose lines end in CR alone, or in any mix of line ends,
// plays every line in the program as the console program runs every line:
// no output takes the next line into its name.
TEST_F(BatchEndToEnd, EveryLineEndEndsALineInBothPrograms) {
    const struct {
        const char *ends;
        const char *first, *second;  // the ends after the first and the second line
    } cases[] = {
        {"CR alone", "\r", "\r"},
        {"mixed", "\r", "\n"},
        {"mixed, with empty lines", "\n\r", "\r\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ends);
        reports().clear();
        const QString program = dir.filePath("program");
        for (const QString &folder : {QStringLiteral("program"), QStringLiteral("console")})
            ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        const auto lines = [&c](const QString &folder) {
            return (line("Process Images New", folder + "/a.img, 3, 3, 1") + c.first +
                    line("Process Images New", folder + "/b.img, 3, 3, 2") + c.second)
                .toUtf8();
        };
        writeBytes("main.cmd", lines(program) + "File Exit, \"\"" + c.second);
        writeBytes("console.cmd", lines("console"));
        play("main.cmd");
        EXPECT_TRUE(reports().empty()) << messages().join(" | ").toStdString();
        const QByteArray out = this->console("console.cmd");
        EXPECT_TRUE(out.endsWith(".....done.\ncmd file complete...\n")) << out.toStdString();
        for (const QString &folder : {QStringLiteral("program"), QStringLiteral("console")}) {
            QDir made(dir.filePath(folder));
            EXPECT_EQ(made.entryList(QDir::Files), QStringList({"a.img", "b.img"})) << folder.toStdString();
            EXPECT_EQ(bytes(folder + "/b.img").size(), 512 + 9) << folder.toStdString();
            ASSERT_TRUE(made.removeRecursively());
        }
    }
}

// A Latin-1 batch file naming a list whose name on disk is in Latin-1
// bytes (copied from an older system) finds it in the program as in the
// console program; the output, a new file, takes the decoded name. A UTF-8
// batch file names only what it says.
TEST_F(BatchEndToEnd, ALatin1BatchFileFindsANameAsItIsOnDisk) {
    engine::OrbHeader h;
    h.WIDTH = h.HEIGHT = 2;
    writeBytes("one.img", orbImageBytes(h, QByteArray(4, '\x03')));
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    std::ofstream(folder +
                      "/d\xe9"
                      "cade.lst",
                  std::ios::binary)
        << QFile::encodeName(dir.filePath("one.img")).toStdString() << "\r\n";
    const QByteArray d = QFile::encodeName(dir.path());
    const struct {
        const char *encoding;
        QByteArray list, output;  // as the batch file names them
        bool found;
    } cases[] = {
        {"Latin-1",
         "d\xe9"
         "cade.lst",
         "m\xe9.img",
         true},
        {"UTF-8",
         "d\xc3\xa9"
         "cade.lst",
         "m\xc3\xa9.img",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        reports().clear();
        writeBytes(
            "main.cmd",
            "Process Series Max, \"" + d + "/" + c.list + ", " + d + "/" + c.output + "\"\r\nFile Exit, \"\"\r\n");
        play("main.cmd");
        const QString made = dir.filePath(QStringLiteral("m\u00e9.img"));
        if (c.found) {
            EXPECT_TRUE(reports().empty()) << messages().join(" | ").toStdString();
            EXPECT_EQ(bytes(QStringLiteral("m\u00e9.img")).mid(512), QByteArray(4, '\x03'));
        } else {
            EXPECT_TRUE(messages().join(" | ").contains(QStringLiteral("Unable to open file")))
                << messages().join(" | ").toStdString();
            EXPECT_FALSE(QFile::exists(made));
        }
        EXPECT_FALSE(std::filesystem::exists(folder + "/m\xe9.img"));
        QFile::remove(made);
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
