// A whole batch run through the main window, offscreen: the program's
// command line plays main.cmd, which loops over three years with a For,
// branches with If, plays a nested file that builds one list file per year
// with "Batch Build List", and ends with "File Exit". The display engine
// evaluates the expressions.
#include "batch_bench.h"
#include "program_wiring.h"

#include "core/program_libraries.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QFileInfo>

namespace {

class BatchEndToEnd : public BatchBench {
protected:
    void TearDown() override {
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        BatchBench::TearDown();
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

}  // namespace
