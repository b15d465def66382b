// A project through the whole program, offscreen: the command line plays a
// batch that sets the project options, opens a project file two windows
// across and three down and saves it under another name; a second batch
// ends the program. Window 1 draws the image its placeholder choice names,
// found beside the project file.
#include "batch_bench.h"
#include "program_wiring.h"

#include "core/program_libraries.h"
#include "display/form_sub.h"
#include "orb_image.h"
#include "projects/form_project.h"
#include "projects/project_panel.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMdiArea>

namespace VELDRA_TEST_FILE {

namespace {

class ProjectEndToEnd : public BatchBench {
protected:
    void SetUp() override {
        BatchBench::SetUp();
        directory = QDir::currentPath();
    }
    void TearDown() override {
        QDir::setCurrent(directory);
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        BatchBench::TearDown();
    }

    // A user-defined 8-bit image 4 by 3: classes 0 and 5 in its first two
    // rows, 9 in the last.
    void writeImage(const QString &name) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            orbImageBytes(geographicImageHeader(4, 3), std::vector<uint8_t>{0, 0, 5, 5, 0, 0, 5, 5, 9, 9, 9, 9}));
    }

    QString directory;
};

TEST_F(ProjectEndToEnd, BatchOpensTheGridReplaysAndSavesByteForByte) {
    const QString d = dir.path();
    writeImage("four.img");
    write("two.clr", {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t4\t255\t0\t0\tlow", "5\t8\t0\t0\t255\thigh"});
    const QStringList project = {
        "[Parameters]",
        "Image,File Open Image,\"%IMG%,,two.clr\"",
        "Again,File Open Image,\"four.img,,two.clr\"",
        "",
        "[Variables]",
        "[IMG]",
        "rain,four.img",
        "snow,none.img",
        "",
        "[Settings]",
        "[Window1]",
        "Image, Y, IMG=rain=four.img",
        "Again, N, ",
        "[Window2]",
        "Image, N, ",
        "Again, N, ",
        "[Window3]",
        "Image, N, ",
        "Again, N, ",
        "[Window4]",
        "Image, N, ",
        "Again, Y, ",
        "[Window5]",
        "Image, N, ",
        "Again, N, ",
        "[Window6]",
        "Image, N, ",
        "Again, N, ",
    };
    const QString prj = write("rain.prj", project);
    write("main.cmd",
          {line("Options Project", "150,Y"),
           line("File Open Project", prj + ",2,3"),
           line("File Save Project", d + "/saved.prj")});
    write("exit.cmd", {"File Exit, \"\""});

    ProgramLinks links;
    const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
    FormMain form(libraries + "/veldra51", libraries, "Batch Play, \"" + d + "/main.cmd\"");
    replaced.replace(batchMenuOpened, *batchMenuOpened);
    ConnectKeepingTestSinks(links, form, replaced);
    form.resize(1000, 800);
    form.show();
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();

    FormProject *opened = FormProject::Current();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->width(), 150);
    ASSERT_EQ(form.registry().SubWinCount, 6);
    // Six windows numbered 1 to 6, two to a row, right of the project window.
    for (qint16 n = 1; n <= 6; ++n) {
        FormSub *sub = form.registry().SubWinList(n);
        ASSERT_EQ(sub, opened->ProjectWindows()[n - 1].data());
        EXPECT_TRUE(sub->windowTitle().startsWith(QString::number(n))) << sub->windowTitle().toStdString();
        EXPECT_GE(sub->x(), 150);
        if (n % 2 == 0) {
            EXPECT_GT(sub->x(), form.registry().SubWinList(n - 1)->x());
        }
        if (n > 2) {
            EXPECT_GT(sub->y(), form.registry().SubWinList(n - 2)->y());
        }
    }
    // Window 1 drew the image that its choice names, window 4 its own item,
    // the others nothing.
    FormSub *first = form.registry().SubWinList(1);
    ASSERT_EQ(first->commandList().ListFunctions.size(), 1);
    EXPECT_EQ(first->commandList().ListFunctions[0], QStringLiteral("File Open Image\tfour.img,,two.clr"));
    EXPECT_EQ(first->SubWinType(), QStringLiteral("Image"));
    EXPECT_EQ(first->MapBox()->grab().toImage().pixel(2, 2) | 0xFF000000, 0xFFFF0000u);
    EXPECT_EQ(form.registry().SubWinList(4)->commandList().ListFunctions.size(), 1);
    EXPECT_TRUE(form.registry().SubWinList(2)->commandList().ListFunctions.isEmpty());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(prj).absolutePath());

    QByteArray expected;
    for (const QString &text : project) expected += text.toUtf8() + "\r\n";
    EXPECT_EQ(read(d + "/saved.prj"), expected);

    play(d + "/exit.cmd");
    EXPECT_FALSE(form.isVisible());  // "File Exit" ended the program
    EXPECT_EQ(FormProject::Current(), nullptr);
}

// A project made in the folder of its image names the image as it was
// typed, relatively; saved into another folder, it shows the image when it
// is opened again from there (which makes that folder the working one).
TEST_F(ProjectEndToEnd, AProjectSavedInAnotherFolderShowsItsImageWhenReopened) {
    const QString d = dir.path();
    writeImage("four.img");
    write("two.clr", {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t4\t255\t0\t0\tlow", "5\t8\t0\t0\t255\thigh"});
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("projects")));
    ASSERT_TRUE(QDir::setCurrent(d));
    const QString images = QDir::currentPath();
    const QString prj = images + "/projects/p.prj";
    write("new.cmd", {line("Options Project", "150,Y"), line("File New Project", "")});
    write("again.cmd", {line("File Save Project", prj), line("File Open Project", prj + ",1,1")});
    replaced.replace(projectQuestions,
                     ProjectQuestions{[](const QString &, const QString &) { return QStringLiteral("Image"); },
                                      [](const QString &, const QString &) { return true; }});

    ProgramLinks links;
    const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
    FormMain form(libraries + "/veldra51", libraries, "Batch Play, \"" + d + "/new.cmd\"");
    replaced.replace(batchMenuOpened, *batchMenuOpened);
    ConnectKeepingTestSinks(links, form, replaced);
    form.resize(1000, 800);
    form.show();
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    FormProject *project = FormProject::Current();
    ASSERT_NE(project, nullptr);
    // The window announces the image it opened; the item is shown in it.
    project->LabelBox(CommandCallOf(QStringLiteral("File Open Image"), QStringLiteral("four.img,,two.clr")));
    ASSERT_EQ(project->Model().ItemCount(), 1);
    project->Panel()->chkLegend(0)->setChecked(true);
    project->ItemClicked(0, true);

    ASSERT_TRUE(play(d + "/again.cmd"));
    EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();
    EXPECT_EQ(QDir::currentPath(), QFileInfo(prj).absolutePath());
    EXPECT_EQ(read(prj).split('\r').value(1).trimmed(),
              ("Image,File Open Image,\"" + images + "/four.img,," + images + "/two.clr\"").toUtf8());
    FormSub *first = form.registry().SubWinList(1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->commandList().ListFunctions.size(), 1);
    EXPECT_EQ(first->SubWinType(), QStringLiteral("Image"));
    EXPECT_EQ(first->MapBox()->grab().toImage().pixel(2, 2) | 0xFF000000, 0xFFFF0000u);
    CloseProject();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
