// Printing from the main window offscreen, into PDF files that poppler
// renders back: the active window's picture, all windows framed in their
// places, a text window's text, and the failures that print nothing.
#include "commands/close_question.h"
#include "commands/current_command.h"
#include "commands/form_opts.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/program_libraries.h"
#include "shell/form_main.h"

#include "named_command.h"
#include "shell_test_support.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// Runs a poppler tool; its standard output, or a null array when it failed.
QByteArray poppler(const QString &tool, const QStringList &arguments) {
    // Waits up to 60 s. A timeout, crash or nonzero exit returns a null array. A successful run
    // with no output returns an empty but non-null array, so callers can tell failure from silence
    // with isNull.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// Parses pdfinfo's "Pages:" line; mid(6) skips those six characters. Returns -1 when the tool
// failed or printed no such line, so ASSERT_EQ(..., 1) fails instead of passing on a missing PDF.
int pageCount(const QString &pdf) {
    for (const QByteArray &line : poppler(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page rendered at `dpi`.
QImage render(const QString &pdf, int dpi, const QString &dir) {
    // With -singlefile, pdftoppm writes only the first page, as stem plus ".png". Converting to
    // RGB32 gives pixel() values that near() can compare. A failed run gives a null image.
    const QString stem = dir + QStringLiteral("/page");
    if (poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"),
                 QString::number(dpi),
                 QStringLiteral("-png"),
                 QStringLiteral("-singlefile"),
                 pdf,
                 stem})
            .isNull())
        return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Each channel must be within 39 of the colour, which absorbs antialiasing and colour conversion
// in the rendered PDF. For example, (230, 10, 20) counts as red, while (200, 0, 0) does not, since
// 55 is too far.
bool near(QRgb pixel, QColor colour) {
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40 &&
           qAbs(qBlue(pixel) - colour.blue()) < 40;
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsStore();
        replaced.replace(WindowExecutor::standIn, [](FormSub &, const CommandCall &) { return true; });
        // A changed text window closes without asking.
        replaced.replace(veldra::commands::closeAsker,
                         [](const QString &, const QString &) { return veldra::commands::CloseAnswer::No; });
        // The print dialog asks for the width.
        replaced.replace(veldra::commands::optionsDialogRunner, [this](veldra::commands::OptionsForm &dialog) {
            // Records which command opened the options dialog. Tests use this to check that
            // picture prints ask once and text prints never ask.
            asked << CurrentFunction;
            dialog.rows[0].text = QString::number(printWidth);
            return answer;
        });
        // Startup must reach Running before Printer() exists in a usable state. The printer is
        // then pointed at a PDF in the temporary directory, so nothing goes to a real device.
        form = std::make_unique<FormMain>(QStringLiteral(MVP5_PATH), libraries.path(), QStringLiteral("x"));
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
        form->resize(900, 700);
        pdf = dir.filePath(QStringLiteral("page.pdf"));
        QPrinter &printer = form->Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    void TearDown() override {
        form->close();
        form.reset();
        replaced.reset();
        BatchMode = kBatchIdle;
        DisplayLibrary().Release();
        ProcessLibrary().Release();
    }

    // A child window of `type` whose picture is `size` pixels, the left
    // half in `left`, the right half in `right`.
    FormSub *window(const QString &type, QSize size, QColor left, QColor right) {
        // processEvents lets the window apply its new client size before the picture is fetched,
        // so the painting covers the whole resized picture.
        FormSub *sub = form->OpenSub(CommandCallOf(CurrentFunction, CurrentParameters));
        sub->setSubWinType(type);
        sub->SetClientSize(size);
        QApplication::processEvents();
        QImage &picture = sub->MapBox()->Picture();
        QPainter painter(&picture);
        painter.fillRect(0, 0, picture.width() / 2, picture.height(), left);
        // The right half starts at width / 2 and takes the remainder, so an odd width is fully
        // covered. For a width of 401, the left half is 200 pixels and the right half is 201.
        painter.fillRect(picture.width() / 2, 0, picture.width() - picture.width() / 2, picture.height(), right);
        return sub;
    }

    // Where a rectangle of the printable area (printer pixels) lies on the
    // page rendered at `dpi`.
    QRectF onRendered(const QRectF &target, int dpi) {
        // The target is relative to the printable area. The area's offset on the page is added,
        // then everything is scaled by dpi / resolution. A 4-inch width is 4 × resolution printer
        // pixels, which becomes 4 × 36 = 144 rendered pixels at 36 dpi, whatever the printer's
        // resolution.
        QPrinter &printer = form->Printer();
        const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
        const double k = double(dpi) / printer.resolution();
        return {(paint.left() + target.left()) * k,
                (paint.top() + target.top()) * k,
                target.width() * k,
                target.height() * k};
    }
    // Only the size of the printable area in printer pixels, without its offset on the page.
    QSizeF printableArea() {
        QPrinter &printer = form->Printer();
        return printer.pageLayout().paintRectPixels(printer.resolution()).size();
    }

    LibraryDirectory libraries;
    SeamScope replaced;
    std::unique_ptr<FormMain> form;
    QTemporaryDir dir;
    QString pdf;
    // Commands that reached the options dialog, in order.
    QStringList asked;
    // Inches written into the dialog's first row; 0 tests the refusal of widths below one inch.
    qint16 printWidth = 5;
    // What the options dialog returns; false acts as the user cancelling.
    bool answer = true;
};

TEST_F(PrintTest, CurrentWindowPrintsItsPictureCentredOnOnePage) {
    BoxRecorder boxes;
    window(QStringLiteral("Image"), {400, 300}, Qt::red, Qt::blue);
    // A 400×300 picture printed 4 inches wide keeps its aspect ratio and comes out 3 inches high.
    printWidth = 4;
    form->PrintCurrent(NamedCall(QStringLiteral("File Print Current Window")));
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).text.toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("File Print Current Window")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(pageCount(pdf), 1);
    const int dpi = 36;
    const QImage page = render(pdf, dpi, dir.path());
    ASSERT_FALSE(page.isNull());
    // 4 inches wide, 3 high, centred on the printable area.
    const int res = form->Printer().resolution();
    const QSizeF area = printableArea();
    // The target is centred in the printable area, with the vertical offset rounded to whole
    // printer pixels.
    const QRectF target((area.width() - 4 * res) / 2, std::round((area.height() - 3 * res) / 2), 4 * res, 3 * res);
    const QRectF shown = onRendered(target, dpi);
    EXPECT_NEAR(shown.width(), 144, 0.01);
    const int middle = int(shown.center().y());
    // Samples at a quarter and three quarters across the middle row land inside the red and blue
    // halves, away from the seam.
    EXPECT_TRUE(near(page.pixel(int(shown.left() + shown.width() / 4), middle), Qt::red));
    EXPECT_TRUE(near(page.pixel(int(shown.left() + shown.width() * 3 / 4), middle), Qt::blue));
    // Pixels 3 beyond each edge must be white, so the picture is not drawn larger than its target.
    for (const QPoint outside : {QPoint(int(shown.left()) - 3, middle),
                                 QPoint(int(shown.right()) + 3, middle),
                                 QPoint(int(shown.center().x()), int(shown.top()) - 3),
                                 QPoint(int(shown.center().x()), int(shown.bottom()) + 3)})
        EXPECT_TRUE(near(page.pixel(outside), Qt::white)) << outside.x() << "," << outside.y();
    // Pixels 2 inside opposite corners must be coloured, so the picture fills its whole target
    // rather than a smaller part of it.
    EXPECT_TRUE(near(page.pixel(int(shown.left()) + 2, int(shown.top()) + 2), Qt::red));
    EXPECT_TRUE(near(page.pixel(int(shown.right()) - 2, int(shown.bottom()) - 2), Qt::blue));
}

TEST_F(PrintTest, AllWindowsPrintSideBySideEachFramed) {
    BoxRecorder boxes;
    FormSub *left = window(QStringLiteral("Image"), {200, 200}, Qt::green, Qt::green);
    FormSub *right = window(QStringLiteral("Map"), {200, 200}, Qt::yellow, Qt::yellow);
    const QSize area = form->mdiArea()->viewport()->size();
    // Each window takes half the viewport, with the right one taking the odd pixel. The block's
    // centre is then the seam between them.
    left->setGeometry(0, 0, area.width() / 2, area.height());
    right->setGeometry(area.width() / 2, 0, area.width() - area.width() / 2, area.height());
    // Several passes let the geometry changes and the resulting resizes settle before the pictures
    // are repainted.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    // The pictures follow the windows' new sizes.
    for (FormSub *sub : {left, right}) {
        QImage &picture = sub->MapBox()->Picture();
        picture.fill(sub == left ? Qt::green : Qt::yellow);
    }
    form->PrintAll(NamedCall(QStringLiteral("File Print All Windows")));
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).text.toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("File Print All Windows")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(pageCount(pdf), 1);
    const int dpi = 72;
    const QImage page = render(pdf, dpi, dir.path());
    ASSERT_FALSE(page.isNull());
    const int res = form->Printer().resolution();
    const QSizeF printable = printableArea();
    // The whole block is the default 5 inches wide, and its height follows the viewport's shape.
    // For example, at 600 dpi a 900×600 viewport gives 3000 × floor(3000 / 900 × 600) = 3000 ×
    // 2000.
    const double width = 5.0 * res;
    const double height = std::floor(width / area.width() * area.height());
    // Clamping at 0 keeps the block's expected origin on the page if it is larger than the
    // printable area.
    const QRectF block(std::max(0.0, (printable.width() - width) / 2),
                       std::max(0.0, std::round((printable.height() - height) / 2)),
                       width,
                       height);
    const QRectF shown = onRendered(block, dpi);
    const int middle = int(shown.center().y());
    EXPECT_TRUE(near(page.pixel(int(shown.left() + shown.width() / 4), middle), Qt::green));
    EXPECT_TRUE(near(page.pixel(int(shown.left() + shown.width() * 3 / 4), middle), Qt::yellow));
    EXPECT_TRUE(near(page.pixel(int(shown.left()) - 4, middle), Qt::white));
    // A black frame on the block's outer edges and between the two windows.
    auto darkAround = [&](double x, int y) {
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, qGray(page.pixel(int(std::round(x)) + dx, y)));
        return darkest;
    };
    EXPECT_LT(darkAround(shown.left(), middle), 110);
    EXPECT_LT(darkAround(shown.center().x(), middle), 110);
    EXPECT_LT(darkAround(shown.right(), middle), 110);
}

TEST_F(PrintTest, TextWindowPrintsItsTextWithoutAskingForParameters) {
    BoxRecorder boxes;
    window(QStringLiteral("Image"), {200, 200}, Qt::red, Qt::red);
    // Both windows' pictures are red, so any red on the page would mean a picture was printed
    // instead of the text.
    FormSub *text = window(QStringLiteral("Text"), {200, 200}, Qt::red, Qt::red);
    text->ShowPicture(false);
    text->TextBox()->setPlainText(QStringLiteral("Rainfall of the decade\nNorth 120 mm"));
    // Making the text window active sends PrintCurrent down the text path rather than printing the
    // image window.
    form->mdiArea()->setActiveSubWindow(text);
    form->PrintCurrent(NamedCall(QStringLiteral("File Print Current Window")));
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).text.toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(pageCount(pdf), 1);
    // Passing "-" as the output makes pdftotext write to standard output, which poppler() returns.
    const QByteArray words = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(words.contains("Rainfall of the decade")) << words.toStdString();
    EXPECT_TRUE(words.contains("North 120 mm")) << words.toStdString();
    // Nothing of the picture is printed.
    const QImage page = render(pdf, 36, dir.path());
    // A 4-pixel grid at 36 dpi is enough to catch any red region of picture size.
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4) ASSERT_FALSE(near(page.pixel(x, y), Qt::red)) << x << "," << y;
}

TEST_F(PrintTest, APrintThatCannotBeginIsReportedAndLeavesNoFile) {
    const struct {
        const char *what;
        bool window;
        bool all;
        QString file;  // the printer's PDF file; empty: none set up
        bool answer;
        QString expected;  // the box's text starts so, or nothing is shown
    } cases[] = {
        {"no window, current", false, false, QStringLiteral("a.pdf"), true, GetText(8600)},
        {"no window, all", false, true, QStringLiteral("a.pdf"), true, GetText(8599)},
        {"no printer set up, current", true, false, QString(), true, QStringLiteral("No printer is set up.")},
        {"no printer set up, all", true, true, QString(), true, QStringLiteral("No printer is set up.")},
        {"unwritable file",
         true,
         false,
         QStringLiteral("missing/dir/a.pdf"),
         true,
         QStringLiteral("The file ") + dir.filePath(QStringLiteral("missing/dir/a.pdf")) +
             QStringLiteral(" cannot be written: ")},
        {"cancelled parameters", true, true, QStringLiteral("a.pdf"), false, QString()},
    };
    for (const auto &c : cases) {
        while (form->ExistFormSub()) form->registry().SubWinList(1)->close();
        if (c.window) window(QStringLiteral("Image"), {100, 50}, Qt::red, Qt::blue);
        // An empty name leaves the printer with no output file, which is how the "no printer set
        // up" cases are produced.
        const QString file = c.file.isEmpty() ? QString() : dir.filePath(c.file);
        form->Printer().setOutputFileName(file);
        answer = c.answer;
        BoxRecorder boxes;
        if (c.all)
            form->PrintAll(NamedCall(QStringLiteral("File Print All Windows")));
        else
            form->PrintCurrent(NamedCall(QStringLiteral("File Print Current Window")));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        if (!file.isEmpty()) {
            EXPECT_FALSE(QFile::exists(file)) << c.what;
        }
        // Hidden files are listed too, so a temporary file left by an aborted print would also
        // fail the case.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << c.what;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(boxes.boxes.isEmpty()) << c.what;
            continue;
        }
        // A failure must give exactly one box, titled ERROR.
        ASSERT_EQ(boxes.boxes.size(), 1) << c.what;
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("ERROR")) << c.what;
        EXPECT_TRUE(boxes.boxes[0].text.contains(c.expected)) << c.what << ": " << boxes.boxes[0].text.toStdString();
        // When a window exists, the message also points to File > Print > Setup and ends with the
        // name of the routine that failed.
        if (c.window) {
            EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("File > Print > Setup"))) << c.what;
            EXPECT_TRUE(boxes.boxes[0].text.endsWith(c.all ? QStringLiteral("FormMain.PrintAll")
                                                           : QStringLiteral("FormMain.PrintCurrent")))
                << c.what;
        }
    }
}

TEST_F(PrintTest, AWidthBelowOneInchIsRefusedAndKeepsTheFileThatWasThere) {
    window(QStringLiteral("Image"), {100, 50}, Qt::red, Qt::blue);
    // An earlier file sits where the PDF would go. It must survive the refused width, so the
    // refusal has to come before the printer opens its output.
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier page");
    old.close();
    printWidth = 0;
    BoxRecorder boxes;
    form->PrintCurrent(NamedCall(QStringLiteral("File Print Current Window")));
    ASSERT_EQ(boxes.boxes.size(), 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier page"));
}

TEST_F(PrintTest, SetupCancelledChangesNothing) {
    QPrinter &printer = form->Printer();
    // Cleared first, so the check below sees that a cancelled setup leaves the file name empty
    // rather than giving it one.
    printer.setOutputFileName(QString());
    const QPrinter::OutputFormat format = printer.outputFormat();
    const QString printerName = printer.printerName();
    const QPageLayout layout = printer.pageLayout();
    bool shown = false;
    // A zero-delay timer fires inside the modal dialog's own event loop. It finds that dialog and
    // rejects it, so PrintSetup returns as if the user cancelled.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    form->PrintSetup();
    EXPECT_TRUE(shown);
    EXPECT_EQ(printer.outputFormat(), format);
    EXPECT_EQ(printer.outputFileName(), QString());
    EXPECT_EQ(printer.printerName(), printerName);
    // Comparing with isEquivalentTo checks the page size, orientation and margins as equal values,
    // not as the same object.
    EXPECT_TRUE(printer.pageLayout().isEquivalentTo(layout));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
