// The TORVA steps played from a batch file through the main window,
// offscreen, against the interpolation library of the build: the files
// they write are byte for byte those of the console program running the
// same steps, and a failing step shows its ERROR box and halts the batch.
#include "batch_bench.h"
#include "program_wiring.h"

#include "../../engine/flock_holder.h"
#include "../../engine/grid_image.h"

#include "common/user_name.h"
#include "core/program_libraries.h"
#include "image/orb_header.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <sys/stat.h>

namespace VELDRA_TEST_FILE {

namespace {

// Stations over a geographic background of 100 x 80 pixels (longitude 15 to
// 24.9, latitude 6.1 to 14), value 2 everywhere.
constexpr const char *kStations = "lon,lat,rain\r\n16.0,7.0,10\r\n18.5,12.0,40\r\n23.0,9.0,25\r\n21.0,13.5,-9999\r\n";

class TorvaBatch : public BatchBench {
protected:
    void SetUp() override {
        BatchBench::SetUp();
        engine::OrbHeader h = grid_header(200, 80, 100, 3, 10, 20, 50, 40, 0.1, 0.1);
        h.UPPER = 254;
        h.MISSING = 255;
        h.M = 0.02;
        writeBytes("bg.img", QByteArray::fromStdString(orb_file_bytes(h, std::string(8000, char(100)))));
        writeBytes("st.dat", kStations);
        QDir(dir.path()).mkpath("console/work");
        QDir(dir.path()).mkpath("program/work");
    }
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
    // The steps with their outputs in `folder`.
    QStringList steps(const QString &folder) const {
        const QString d = dir.path(), o = d + "/" + folder;
        return {
            line("Process TORVA Ratio File",
                 d + "/st.dat, " + o + "/ratio.dat, " + d + "/bg.img, P, 9, COMMA, -9999, Y"),
            line("Process TORVA Grid", o + "/ratio.dat, " + o + "/grid.grd, " + d + "/bg.img, 50, 500, 10, -9999"),
            line("Process TORVA Image", o + "/grid.grd, " + o + "/out.img, " + d + "/bg.img, P, 200, 0.2, 0"),
        };
    }
    // Plays main.cmd from the program's command line through the program's
    // own wiring.
    void play(const QStringList &lines) {
        write("main.cmd", lines + QStringList{"File Exit, \"\""});
        ProgramLinks links;
        const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
        FormMain form(libraries + "/veldra51", libraries, "Batch Play, \"" + dir.path() + "/main.cmd\"");
        replaced.replace(batchMenuOpened, *batchMenuOpened);
        ConnectKeepingTestSinks(links, form, replaced);
        ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    }
    QByteArray bytes(const QString &name) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(TorvaBatch, TheStepsWriteTheConsolesFilesByteForByte) {
    const QString d = dir.path();
    // The console program: the three steps, then the automatic run.
    QStringList console = steps("console");
    console << line("PROCESS TORVA AUTOMATIC",
                    d + "/console/work, " + d + "/st.dat, " + d + "/bg.img, P, 9, COMMA, -9999, 50, 500, 10, " + d +
                        "/console/auto.img, 200, 0.2, 0");
    write("console.cmd", console);
    QProcess mvp5dos;
    mvp5dos.setWorkingDirectory(d);
    mvp5dos.start(QStringLiteral(MVP5DOS_PATH), {d + "/console.cmd"});
    ASSERT_TRUE(mvp5dos.waitForFinished(60000));
    ASSERT_EQ(mvp5dos.exitCode(), 0) << mvp5dos.readAllStandardOutput().toStdString();

    // The program: the same steps, the automatic run as its two option sets.
    QStringList program = steps("program");
    program << line("Process TORVA Automatic A",
                    d + "/program/work, " + d + "/st.dat, " + d + "/bg.img, P, 9, COMMA, -9999")
            << line("Process TORVA Automatic B", "50, 500, 10, " + d + "/program/auto.img, 200, 0.2, 0");
    play(program);

    EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();
    for (const char *file : {"ratio.dat", "grid.grd", "out.img", "auto.img"}) {
        const QByteArray expected = bytes(QStringLiteral("console/") + file);
        EXPECT_FALSE(expected.isEmpty()) << file;
        EXPECT_EQ(bytes(QStringLiteral("program/") + file), expected) << file;
    }
    // Neither run leaves its intermediate files in the temporary folder.
    for (const char *work : {"console/work", "program/work"})
        EXPECT_TRUE(QDir(d + "/" + work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << work;
    EXPECT_EQ(BatchMode, kBatchIdle);
}

TEST_F(TorvaBatch, AFailingStepShowsItsErrorAndHaltsTheBatch) {
    const QString d = dir.path();
    play({
        line("Process TORVA Grid", d + "/none.dat, " + d + "/grid.grd, " + d + "/bg.img, 50, 500, 10, -9999"),
        line("Process TORVA Ratio File", d + "/st.dat, " + d + "/ratio.dat, " + d + "/bg.img, P, 9, COMMA, -9999, Y"),
    });
    // The step's report, then the batch's own notice that it halted.
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].message, "Ratio file does not exist");
    EXPECT_EQ(reports()[0].routine, "Process TORVA Grid");
    EXPECT_TRUE(reports()[1].message.startsWith("Batch file execution halted"));
    EXPECT_FALSE(QFile::exists(d + "/grid.grd"));
    EXPECT_FALSE(QFile::exists(d + "/ratio.dat"));  // the batch halted before it
}

// A station file, ratio file, grid or background that is there but is no
// regular file (a pipe, a folder) is reported as such, not as missing.
TEST_F(TorvaBatch, AnInputThatIsNoRegularFileIsReportedAsSuch) {
    const QString d = dir.path();
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe.dat").constData(), 0600), 0);
    ASSERT_TRUE(QDir(d).mkdir("folder.grd"));
    const struct {
        QString line;
        QString message;
    } cases[] = {
        {line("Process TORVA Ratio File",
              d + "/pipe.dat, " + d + "/ratio.dat, " + d + "/bg.img, P, 9, COMMA, -9999, Y"),
         d + "/pipe.dat is not a regular file"},
        {line("Process TORVA Grid", d + "/pipe.dat, " + d + "/grid.grd, " + d + "/bg.img, 50, 500, 10, -9999"),
         d + "/pipe.dat is not a regular file"},
        {line("Process TORVA Image", d + "/folder.grd, " + d + "/out.img, " + d + "/bg.img, P, 200, 0.2, 0"),
         d + "/folder.grd is a folder, not a file"},
        {line("Process TORVA Ratio File",
              d + "/st.dat, " + d + "/ratio.dat, " + d + "/pipe.dat, P, 9, COMMA, -9999, Y"),
         d + "/pipe.dat is not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        reports().clear();
        play({c.line});
        ASSERT_EQ(reports().size(), 2u);
        EXPECT_EQ(reports()[0].message, c.message);
        EXPECT_TRUE(reports()[1].message.startsWith("Batch file execution halted"));
    }
    for (const char *output : {"ratio.dat", "grid.grd", "out.img"}) EXPECT_FALSE(QFile::exists(d + "/" + output));
}

// A grid that another program holds is waited for, as the engine's own
// commands wait: the status line says what for and who holds it; once the holder lets go
// the step writes it, and a click on the status line stops the step
// instead (the grid as it was, the play halted).
TEST_F(TorvaBatch, AGridThatAnotherProgramHoldsIsWaitedForUntilFreeOrStopped) {
    const QString d = dir.path();
    const QStringList all = steps("program");
    play({all[0]});
    ASSERT_TRUE(reports().empty()) << reports().front().message.toStdString();
    const struct {
        const char *label;
        int holdSeconds;
        bool click;
    } cases[] = {{"the holder lets go", 3, false}, {"the user clicks the status line", 600, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        reports().clear();
        writeBytes("program/grid.grd", "an earlier grid");
        QStringList said;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<FormMain *>(top);
                const QLabel *line = form ? form->StatusPanel(QStringLiteral("message")) : nullptr;
                if (!line || !line->text().startsWith("Waiting for ") || said.contains(line->text())) continue;
                said << line->text();
                if (c.click) form->StatusBarClick();
            }
        });
        poll.start(20);
        FlockHolder holder(QFile::encodeName(d + "/program/grid.grd").toStdString(), c.holdSeconds);
        ASSERT_TRUE(holder.held());
        play({all[1]});
        ASSERT_EQ(said.size(), 1) << said.join("; ").toStdString();
        // The holder named: its user and its process.
        EXPECT_TRUE(said[0].endsWith("/grid.grd, in use by another command (" +
                                     QString::fromStdString(engine::user_name(::geteuid())) + ", process " +
                                     QString::number(holder.pid()) + ")"))
            << said[0].toStdString();
        if (c.click) {
            ASSERT_EQ(reports().size(), 2u);
            EXPECT_EQ(reports()[0].message.toStdString(), "Process has been aborted by user");
            EXPECT_TRUE(reports()[1].message.startsWith("Batch file execution halted"));
            EXPECT_EQ(bytes("program/grid.grd"), "an earlier grid");
        } else {
            EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();
            EXPECT_TRUE(bytes("program/grid.grd").startsWith("DSBB")) << "a Surfer grid";
        }
        BatchMode = kBatchIdle;
    }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
