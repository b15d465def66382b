// The texts in which a command leaves the program, pinned byte for byte:
// the batch file recorded while a person opens a project, an image, runs a
// series, draws a map and a legend and saves the project; the project file
// saved; the window's command list after a replay; and the answer to a
// request. Any reshaping of how a command travels inside the program must
// leave every one of them as it stands here.
#include "batch_bench.h"
#include "program_wiring.h"

#include "batch/request_mode.h"
#include "core/program_libraries.h"
#include "display/form_sub.h"
#include "named_command.h"
#include "projects/form_process.h"
#include "projects/form_project.h"
#include "series_fixture.h"
#include "shell/form_main.h"
#include "shell/menu_handlers.h"
#include "shell/program_links.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

class CommandTexts : public BatchBench {
protected:
    void SetUp() override {
        BatchBench::SetUp();
        directory = QDir::currentPath();
    }

    // Starts the main window with the program's own wiring.
    void start() {
        replaced.replace(splashBox, [](FormMain &) {});
        const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
        form = std::make_unique<FormMain>(libraries + "/veldra51", libraries, QString());
        replaced.replace(batchMenuOpened, *batchMenuOpened);
        ConnectKeepingTestSinks(links, *form, replaced);
        // The project window offers each command to the project: it is
        // kept under the next descriptor, or declined once none is left.
        replaced.replace(projectQuestions,
                         ProjectQuestions{[this](const QString &, const QString &) {
                                              return descriptors.isEmpty() ? QString() : descriptors.takeFirst();
                                          },
                                          [](const QString &, const QString &) { return true; }});
        // The run window waits for its button once the run has ended, as a
        // person would press it.
        runWindowButton.setInterval(20);
        QObject::connect(&runWindowButton, &QTimer::timeout, [] {
            if (auto *run = FormProcess::Showing())
                if (run->RunCondition() == FormProcess::Condition::Finished) run->ButtonCancel->click();
        });
        runWindowButton.start();
        form->resize(1000, 800);
        form->show();
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    }
    void TearDown() override {
        BatchMode = kBatchIdle;
        if (form) play(write("exit.cmd", {"File Exit, \"\""}));
        form.reset();
        InitPreferences(Preferences);
        SavePreferences();
        QDir::setCurrent(directory);
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        BatchBench::TearDown();
    }

    // Runs a command as its menu item does, with the rows typed into its
    // dialog.
    void give(const QString &name, std::vector<QString> rows) {
        typing.push_back(std::move(rows));
        ASSERT_TRUE(form->RunMenuCommand(DispatchedCall(name))) << name.toStdString();
        QCoreApplication::processEvents();
    }

    void select(FormSub *window) {
        ASSERT_NE(window, nullptr);
        form->mdiArea()->setActiveSubWindow(window);
        QCoreApplication::processEvents();
    }

    // The image, its colour table, a list of three images, and a map of one
    // box, in the test's directory.
    void writeInputs() {
        for (const char *name : {"a.img", "b.img", "c.img"})
            ASSERT_TRUE(QFile::copy(series.path(QString::fromLatin1(name)), path(QString::fromLatin1(name))));
        write("a.clr", {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t49\t255\t0\t0\tlow", "50\t255\t0\t0\t255\thigh"});
        write("season.lst", {"Files, A", "1, " + path("a.img"), "2, " + path("b.img"), "3, " + path("c.img")});
        write("box.bna", {"\"Box\",\"\",5", "20.5,9.5", "22.5,9.5", "22.5,8.5", "20.5,8.5", "20.5,9.5"});
    }

    // The text with every %D% put as the test's directory and %F% as the
    // font of the legends.
    std::string expand(const char *text) const {
        return QByteArray(text).replace("%D%", dir.path().toUtf8()).replace("%F%", kFont).toStdString();
    }
    // Bytes as a string, so that a failure shows them as text.
    static std::string text(const QByteArray &bytes) { return bytes.toStdString(); }

    static constexpr const char *kFont = "Arial/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/";
    SeriesFolder series;

    QStringList descriptors;
    QTimer runWindowButton;
    ProgramLinks links;
    std::unique_ptr<FormMain> form;
    QString directory;
};

TEST_F(CommandTexts, ARecordingItsProjectAndAReplayedListStayByteForByte) {
    writeInputs();
    const QString project = write("start.prj", {"[Parameters]", "", "[Variables]", "", "[Settings]"});
    descriptors = {"Image", "Map", "Legend"};
    start();
    Preferences.PrjSettings = "Y";

    typing.push_back({path("rec.cmd")});
    MenuBatchNew(NamedCall("Batch Record"));
    ASSERT_EQ(BatchMode, kBatchRecording);
    give("File Open Project", {project, "2", "1"});
    ASSERT_EQ(form->registry().SubWinCount, 2);
    select(form->registry().SubWinList(2));
    give("File Open Image", {path("a.img"), "", path("a.clr")});
    ASSERT_EQ(form->registry().SubWinCount, 3);
    FormSub *imageWindow = form->registry().SubWinList(3);
    give("Process Series Max", {path("season.lst"), path("max.img")});
    give("File Open Map", {path("box.bna"), "0", "0", "7", "0"});
    ASSERT_EQ(form->registry().SubWinCount, 4);
    select(imageWindow);
    give("Draw Legend From Existing File", {path("a.clr"), kFont, "0"});
    give("File Save Project", {path("saved.prj")});
    MenuBatchClose();
    ASSERT_EQ(BatchMode, kBatchIdle);
    EXPECT_EQ(messages(), QStringList());

    EXPECT_EQ(text(read(path("rec.cmd"))),
              expand("File Open Project, \"%D%/start.prj, 2, 1\"\r\n"
                     "Window Select, \"1\"\r\n"
                     "Window Select, \"2\"\r\n"
                     "File Open Image, \"%D%/a.img, , %D%/a.clr\"\r\n"
                     "Process Series Max, \"%D%/season.lst, %D%/max.img\"\r\n"
                     "File Open Map, \"%D%/box.bna, 0, 0, 7, 0, , , \"\r\n"
                     "Window Select, \"3\"\r\n"
                     "Draw Legend From Existing File, \"%D%/a.clr, %F%, 0, \"\r\n"
                     "File Save Project, \"%D%/saved.prj\"\r\n"));
    EXPECT_EQ(read(path("max.img")).size(), 516);  // one row of three pixels under its header
    EXPECT_EQ(text(read(path("saved.prj"))),
              expand("[Parameters]\r\n"
                     "Image,File Open Image,\"%D%/a.img,,%D%/a.clr\"\r\n"
                     "Map,File Open Map,\"%D%/box.bna,0,0,7,0,,,\"\r\n"
                     "Legend,Draw Legend From Existing File,\"%D%/a.clr,%F%,0,\"\r\n"
                     "\r\n"
                     "[Variables]\r\n"
                     "\r\n"
                     "[Settings]\r\n"
                     "[Window1]\r\n"
                     "Image, N, \r\n"
                     "Map, N, \r\n"
                     "Legend, N, \r\n"
                     "[Window2]\r\n"
                     "Image, N, \r\n"
                     "Map, N, \r\n"
                     "Legend, N, \r\n"));

    // The window's command list, and the same list after a replay.
    const std::string list = expand(
        "File Open Image\t%D%/a.img,,%D%/a.clr\n"
        "Draw Legend From Existing File\t%D%/a.clr,%F%,0,");
    EXPECT_EQ(text(imageWindow->commandList().ListFunctions.join('\n').toUtf8()), list);
    imageWindow->executor().RedrawWindow();
    EXPECT_EQ(text(imageWindow->commandList().ListFunctions.join('\n').toUtf8()), list);
    EXPECT_EQ(messages(), QStringList());
}

// A request that opens an image, runs a series, draws a legend and then
// names a command that does not exist: the answer, its report included.
TEST_F(CommandTexts, ARequestsAnswerStaysByteForByte) {
    writeInputs();
    QTemporaryDir in;
    QTemporaryDir out;
    Preferences.ComPolling = "Y";
    Preferences.ComInput = in.path();
    Preferences.ComOutput = out.path();
    SavePreferences();
    start();
    QFile request(in.filePath("r.req"));
    ASSERT_TRUE(request.open(QIODevice::WriteOnly));
    request.write(
        QByteArray::fromStdString(expand("File Open Image, \"%D%/a.img, , %D%/a.clr\"\r\n"
                                         "Process Series Max, \"%D%/season.lst, %D%/max.img\"\r\n"
                                         "Draw Legend From Existing File, \"%D%/a.clr, %F%, 0, \"\r\n"
                                         "Process Nothing, \"x\"\r\n")));
    request.close();
    form->findChild<RequestMode *>()->TimerCom_Timer();
    EXPECT_EQ(text(read(out.filePath("r.ans"))),
              "1\r\n"
              "Error =  Batch file execution halted\r\n"
              "Command = Process Nothing\r\n"
              "Routine =  FormMain.BatchRun\r\n"
              "\r\n");
    EXPECT_EQ(read(path("max.img")).size(), 516);  // one row of three pixels under its header
    ASSERT_EQ(form->registry().SubWinCount, 1);
    // A played line carries the image window too, empty as the line gave it.
    EXPECT_EQ(text(form->registry().SubWinList(1)->commandList().ListFunctions.join('\n').toUtf8()),
              expand("File Open Image\t%D%/a.img,,%D%/a.clr,,,,\n"
                     "Draw Legend From Existing File\t%D%/a.clr,%F%,0,"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
