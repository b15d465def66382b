/*
 * Checks how an image header is exported, both as a tab-separated text file and as a two-column
 * workbook. It covers number formatting, the choice between the two outputs by extension, the
 * exact text lines, cancel and overwrite answers, lock files, unreadable headers and unwritable
 * paths. The fixture swaps the file chooser, the yes/no question and the statistics viewer for
 * lambdas that record each call and answer with the fixture's `chosen` and `answer`. Workbooks are
 * read back by an external Python with openpyxl.
 */
#include "projects/header_export.h"

#include "commands/command_seams.h"
#include "core/file_dialog.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "header_images.h"
#include "message_recorder.h"
#include "projects/form_header.h"
#include "projects/header_fields.h"
#include "qt_print.h"

#include "common/system_reason.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

// Builds the expected file bytes: every row, the last included, ends in CRLF. For example
// {"a","b"} gives "a\r\nb\r\n", and an empty list gives just "\r\n".
QByteArray lines(const QStringList &rows) {
    return (rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// A test sets `chosen` and `answer` before calling the export, then inspects `requests`,
// `questions` and `viewed` to see which dialogs were reached.
class HeaderExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Each save dialog is recorded and answered with `chosen`. An empty optional acts as a
        // cancel, as the cancel test relies on.
        seams.replace(fileChooser, [this](const FileDialogRequest &request) {
            requests.push_back(request);
            return chosen;
        });
        // Each overwrite question is kept as "title|text", so a test can compare the whole prompt
        // in one string.
        seams.replace(veldra::commands::yesNoAsker, [this](const QString &text, const QString &title) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        });
        // Stands in for opening the statistics viewer, keeping "file|routine" so tests can count
        // opens and check the routine name.
        seams.replace(statisticsViewer, [this](const QString &file, const QString &routine) {
            viewed << file + QLatin1Char('|') + routine;
        });
    }

    HeaderImages images;
    MessageRecorder messages;
    SeamScope seams;
    std::vector<FileDialogRequest> requests;
    // Starts empty, so a test that never sets it sees a cancelled dialog.
    std::optional<QString> chosen;
    QStringList questions;
    QStringList viewed;
    // True by default, so replacing an existing file is accepted unless a test declines.
    bool answer = true;
};

}  // namespace

// Reals are rounded to ten decimals and keep at least one. For example 2/3 rounds up to
// 0.6666666667, 1e-11 rounds to zero and prints "0.0", and -0.0 loses its sign. The given QChar
// replaces the decimal point.
TEST(HeaderNumberForms, RealsKeepOneToTenDecimals) {
    const struct {
        double value;
        QChar point;
        const char *text;
    } cases[] = {
        {0, u'.', "0.0"},
        {-5, u'.', "-5.0"},
        {0.125, u'.', "0.125"},
        {0.125, u',', "0,125"},
        {1.0 / 3, u'.', "0.3333333333"},
        {2.0 / 3, u'.', "0.6666666667"},
        {1e-11, u'.', "0.0"},
        {123456789012.5, u'.', "123456789012.5"},
        {-0.0, u'.', "0.0"},
    };
    for (const auto &c : cases) EXPECT_EQ(HeaderRealText(c.value, c.point), c.text) << c.value;
    // The smallest 16-bit value must print in full, with no overflow on negation.
    EXPECT_EQ(HeaderIntegerText(-32768), "-32768");
}

// Only the file's own extension decides the route. No extension gets ".txt", ".xls" becomes
// ".xlsx" with the case of the letters kept, and anything else is written as chosen.
TEST(HeaderExportNames, TheExtensionChoosesTheRoute) {
    const struct {
        const char *chosen, *written;
        bool workbook;
    } cases[] = {
        {"/d/xls/header.txt", "/d/xls/header.txt", false},  // a directory's name does not count
        {"/d/XLS.dir/header", "/d/XLS.dir/header.txt", false},
        {"/d/header", "/d/header.txt", false},
        {"/d/header.xls.txt", "/d/header.xls.txt", false},
        {"/d/header.xls", "/d/header.xlsx", true},
        {"/d/header.XLS", "/d/header.XLSX", true},
        {"/d/header.xlsx", "/d/header.xlsx", true},
        {"/d/header.Xlsx", "/d/header.Xlsx", true},
    };
    for (const auto &c : cases) {
        const QString written = ExportFilePath(QString::fromLatin1(c.chosen));
        EXPECT_EQ(written, c.written) << c.chosen;
        // Both the chosen and the written name must be classed alike, so ".xls" already counts as
        // a workbook before it is renamed.
        EXPECT_EQ(IsWorkbookName(written), c.workbook) << c.chosen;
        EXPECT_EQ(IsWorkbookName(QString::fromLatin1(c.chosen)), c.workbook) << c.chosen;
    }
}

// The three type/projection pairs differ in whether the parallels are filled and whether the
// scaling rows read NA.
TEST_F(HeaderExport, ThreeImagesGiveTheirExactTextFiles) {
    const QString kovi = images.image("kovi.img", TestHeader(1, 3));
    const QString user = images.image("user.img", TestHeader(200, 4));
    const QString nibble = images.image("nibble.img", TestHeader(204, 0));
    const QStringList common{"Height:\t2",
                             "Width:\t3",
                             "LatCenter:\t12.5",
                             "LongCenter:\t-3.25",
                             "XCenter:\t1.5",
                             "YCenter:\t1.0",
                             "DX:\t1000.0",
                             "DY:\t0.125"};
    const QStringList notAvailable{
        "LowerLimit\tNA", "UpperLimit\tNA", "MissingValue\tNA", "Slope:\tNA", "Intercept:\tNA", "Decimals:\tNA"};
    const struct {
        QString image;
        QStringList rows;
    } cases[] = {
        {kovi,
         QStringList{
             "Image name:\t" + kovi, "Title:\tTest image", "ImageType:\t1, KOVI NDVI", "Projection:\t3, Geographic"} +
             common + QStringList{"Parallel1:\tNA", "Parallel2:\tNA"} + notAvailable},
        {user,
         QStringList{"Image name:\t" + user,
                     "Title:\tTest image",
                     "ImageType:\t200, user-defined",
                     "Projection:\t4, Lambert Conic"} +
             common +
             QStringList{"Parallel1:\t20.0",
                         "Parallel2:\t60.0",
                         "LowerLimit\t1",
                         "UpperLimit\t250",
                         "MissingValue\t0",
                         "Slope:\t0.5",
                         "Intercept:\t-10.0",
                         "Decimals:\t2"}},
        {nibble,
         QStringList{"Image name:\t" + nibble, "Title:\tTest image", "ImageType:\t0, Generic", "Projection:\t0, None"} +
             common + QStringList{"Parallel1:\tNA", "Parallel2:\tNA"} + notAvailable},
    };
    // Every case writes to the same "out" path, so out.txt already exists from the second case on.
    for (const auto &c : cases) {
        chosen = images.path("out");  // no extension: .txt is added
        EXPECT_TRUE(ExportImageHeader(c.image));
        EXPECT_EQ(images.bytes("out.txt"), lines(c.rows)) << c.image.toStdString();
    }
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(questions.size(), 2);  // the second and third export replaced out.txt
    // Only the first request is checked; its confirmOverwrite is false because the export asks
    // through the yes/no seam itself.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].title, "Select Header File");
    EXPECT_EQ(requests[0].fileName, "*.txt;*.xls");
    EXPECT_EQ(requests[0].action, kFileDialogSave);
    EXPECT_EQ(requests[0].defaultSuffix, "txt");
    EXPECT_FALSE(requests[0].confirmOverwrite);
}

// Covers both a cancelled dialog and a declined overwrite; neither may create or change a file.
TEST_F(HeaderExport, CancelAndNoWriteNothing) {
    const QString image = images.image("kovi.img", TestHeader(1, 3));
    chosen = std::nullopt;
    EXPECT_FALSE(ExportImageHeader(image));
    EXPECT_TRUE(questions.isEmpty());
    // Only the source image may be in the directory after the cancel.
    EXPECT_EQ(QDir(images.path(".")).entryList(QDir::Files), QStringList{"kovi.img"});

    images.write("old.txt", "keep me");
    chosen = images.path("old.txt");
    answer = false;
    EXPECT_FALSE(ExportImageHeader(image));
    EXPECT_EQ(questions,
              QStringList{QCoreApplication::applicationName() + "|The file " + images.path("old.txt") +
                          " already exists. Do you want to replace the existing file?"});
    EXPECT_EQ(images.bytes("old.txt"), "keep me");
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A workbook that a spreadsheet program has open is not replaced: that
// program's next save would drop the export.
TEST_F(HeaderExport, AWorkbookOpenInASpreadsheetProgramIsLeftAsItWas) {
    // The lock file is named after the .xlsx that the chosen .xls maps to, so the check has to
    // follow the renaming.
    const QString image = images.image("kovi.img", TestHeader(1, 3));
    images.write("old.xlsx", "keep me");
    images.write(".~lock.old.xlsx#", ",ann,pc7,01.05.2026 10:00,file:///home/ann/.config/office;");
    chosen = images.path("old.xls");
    EXPECT_FALSE(ExportImageHeader(image));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text,
              "Error =  Unable to write workbook " + images.path("old.xlsx") +
                  ": it is open in a spreadsheet program (its lock file " + images.path(".~lock.old.xlsx#") +
                  " names ann on pc7); close it there, or delete the lock file if no program has it open\r\n"
                  "Routine =  FormHeader.btnExport_Click");
    EXPECT_EQ(images.bytes("old.xlsx"), "keep me");
}

// The overwrite was accepted (one question), yet the old file is untouched. The header is
// therefore read before anything is written, and the error names the open routine with the ENOENT
// reason.
TEST_F(HeaderExport, AnUnreadableHeaderLeavesTheReplacedFileAsItWas) {
    images.write("old.txt", "keep me");
    chosen = images.path("old.txt");
    EXPECT_FALSE(ExportImageHeader(images.path("missing.img")));
    EXPECT_EQ(questions.size(), 1);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text,
              "Error =  Unable to open file \"" + images.path("missing.img") +
                  "\": " + QString::fromLocal8Bit(engine::system_reason(ENOENT)) + ".\r\nRoutine =  Common.OpenFile");
    EXPECT_EQ(images.bytes("old.txt"), "keep me");
}

// A missing directory is reported under the export button's routine, and no partial file is left
// behind.
TEST_F(HeaderExport, AFileThatCannotBeWrittenIsReported) {
    const QString image = images.image("kovi.img", TestHeader(1, 3));
    chosen = images.path("no/such/dir/out.txt");
    EXPECT_FALSE(ExportImageHeader(image));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.endsWith("Routine =  FormHeader.btnExport_Click"));
    EXPECT_FALSE(QFile::exists(chosen.value()));
}

// The title is edited in the dialog but never saved, so the file must still show the title stored
// in the image.
TEST_F(HeaderExport, TheDialogExportsTheStoredHeaderNotItsEdits) {
    const QString image = images.image("kovi.img", TestHeader(1, 3));
    ImgName = image;
    FormHeader form(HeaderEditCall());
    form.show();
    form.FormActivate();
    form.TitleBox->setText("Not saved");
    chosen = images.path("out.txt");
    form.btnExport->click();
    EXPECT_FALSE(form.Closed());  // the dialog stays open
    EXPECT_TRUE(images.bytes("out.txt").contains("\r\nTitle:\tTest image\r\n"));
}

namespace {

// The workbook as openpyxl reads it: each of the first 20 rows' two cells
// with their kinds, and the widths of columns A and B.
QJsonObject readWithOpenpyxl(const QString &path) {
    // Prints one JSON object: cell values of columns A and B for every row, each cell's data_type
    // ("s" is a string), the widths of A and B, and the column count.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
        "rows = [[sheet.cell(r, c).value for c in (1, 2)] for r in range(1, sheet.max_row + 1)]\n"
        "kinds = [sheet.cell(r, c).data_type for r in range(1, sheet.max_row + 1) for c in (1, 2)]\n"
        "widths = [sheet.column_dimensions[c].width for c in 'AB']\n"
        "print(json.dumps({'rows': rows, 'kinds': kinds, 'widths': widths, 'columns': sheet.max_column}))\n");
    QProcess python;
    // OPENPYXL_PYTHON is a macro naming the interpreter to run.
    python.start(QStringLiteral(OPENPYXL_PYTHON), {QStringLiteral("-c"), script, path});
    // A timeout after 60 seconds or a non-zero exit records a failure with Python's stderr and
    // returns an empty object. The expectations that follow then fail instead of reading garbage.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

}  // namespace

TEST_F(HeaderExport, AWorkbookHoldsTheSamePairsAsTextCells) {
    const QString image = images.image("user.img", TestHeader(200, 4));
    // The rollback restores the preference when the test ends; "N" keeps the viewer closed.
    QScopedValueRollback<QString> open(Preferences.OpenStatsAppl, QStringLiteral("N"));
    chosen = images.path("header.xls");  // written as the .xlsx beside it
    ASSERT_TRUE(ExportImageHeader(image));
    // The .xls name is only a request: nothing may be written under it.
    EXPECT_FALSE(QFile::exists(images.path("header.xls")));
    const QJsonObject book = readWithOpenpyxl(images.path("header.xlsx"));

    // The expected rows come from the same table the export uses, applied to the header as read
    // back from the image.
    const HeaderExportRows rows = HeaderExportTable(image, HeaderImages::read(image));
    QJsonArray expected;
    int widest[2] = {0, 0};
    for (const HeaderExportRow &row : rows) {
        expected.append(QJsonArray{row.label, row.value});
        // Tracks the longest text per column, label and value, for the width check below.
        widest[0] = std::max(widest[0], int(row.label.size()));
        widest[1] = std::max(widest[1], int(row.value.size()));
    }
    EXPECT_EQ(book.value("rows").toArray(), expected);
    EXPECT_EQ(book.value("columns").toInt(), 2);
    for (const QJsonValue kind : book.value("kinds").toArray()) EXPECT_EQ(kind.toString(), "s");
    // Each column fits its longest text: "Image name" and the image's path.
    const QJsonArray widths = book.value("widths").toArray();
    ASSERT_EQ(widths.size(), 2);
    for (int c = 0; c < 2; ++c) {
        // Each width must fit its longest text with fewer than four characters to spare.
        EXPECT_GE(widths[c].toDouble(), widest[c]) << c;
        EXPECT_LT(widths[c].toDouble(), widest[c] + 4) << c;
    }
    EXPECT_TRUE(viewed.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(HeaderExport, OnlyASavedWorkbookOpensInTheStatisticsViewer) {
    const QString image = images.image("kovi.img", TestHeader(1, 3));
    // With "Y" the viewer opens after a workbook export; a text export and a failed export must
    // not open it.
    QScopedValueRollback<QString> open(Preferences.OpenStatsAppl, QStringLiteral("Y"));
    chosen = images.path("kovi.XLSX");
    ASSERT_TRUE(ExportImageHeader(image));
    // The viewer gets the written path and the routine name of the export button.
    EXPECT_EQ(viewed, QStringList{images.path("kovi.XLSX") + "|FormHeader.btnExport_Click"});
    chosen = images.path("kovi.txt");
    ASSERT_TRUE(ExportImageHeader(image));
    EXPECT_EQ(viewed.size(), 1);
    // An unreadable header writes and opens nothing.
    chosen = images.path("missing.xlsx");
    EXPECT_FALSE(ExportImageHeader(images.path("missing.img")));
    EXPECT_EQ(viewed.size(), 1);
    EXPECT_FALSE(QFile::exists(images.path("missing.xlsx")));
}

}  // namespace VELDRA_TEST_FILE
