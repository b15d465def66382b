/*
 * Tests the child display window FormSub through the ChildWindow, Zooming and DataMaps fixtures.
 * Each test opens windows, runs commands through run(), and checks the window's command list,
 * caption and type, along with globals such as ImgX1..ImgY2, CurrentFunction, WindowCurrent and
 * BatchMode. It also samples colours from the drawn picture with shownAt and scaleOf. Messages the
 * code shows collect in shown_.list, so many tests end by asserting that list is empty. Seams such
 * as batchCommandRecorder, statusPanels, closeAsker, projectWindowHook and imageGeometryReader are
 * replaced so a test can watch what the window records or asks. The later parts check the pure
 * zoom arithmetic and how data maps paint their squares.
 */
#include "display/form_sub.h"

#include "child_window_fixture.h"
#include "display/mvd5_calls.h"
#include "display/mvd_dll.h"
#include "display/zoom_distribute.h"
#include "display/zoom_window.h"
#include "display_fixture.h"

#include "commands/close_question.h"
#include "commands/command_seams.h"
#include "commands/param_ref.h"
#include "commands/running_call.h"

#include "core/running_command.h"
#include "core/status_panels.h"
#include "pixel_colours.h"

#include <QCoreApplication>
#include <QMap>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

// Stands in for the project hook and keeps, in call order, each labelled command as
// "name,parameters" and each window number it is told. Tests compare the two lists directly.
class ProjectRecorder : public ProjectWindowHook {
public:
    // The label joins name and parameters with a comma, e.g. "File Open Image," followed by
    // openParameters().
    void LabelBox(const CommandCall &call) override { labels.append(call.name() + u',' + call.parameters); }
    void SetWindowNumber(qint16 number) override { numbers.append(number); }
    QStringList labels;
    QList<qint16> numbers;
};

}  // namespace

// A freshly opened image must draw each class in its colour-table colour, write its image window
// back to the globals and leave no command current.
TEST_F(ChildWindow, OpenImageShowsItInTheColourTableColours) {
    FormSub *form = openImage();
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - four"));
    EXPECT_EQ(form->SubWinType(), QStringLiteral("Image"));
    EXPECT_GT(form->DisplayId(), 0);
    EXPECT_EQ(WindowCurrent, form->DisplayId());
    // The list holds one item: the function name, a tab, then its parameters. Replay splits items
    // on that tab.
    EXPECT_EQ(form->commandList().ListFunctions, QStringList{QStringLiteral("File Open Image\t") + openParameters()});
    // Pixels per image cell. Requiring at least 10 lets a sample at x.5 land well inside one cell.
    const double s = scaleOf(form);
    ASSERT_GE(s, 10);
    EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kRed);
    EXPECT_EQ(shownAt(form, 3.5, 1.5, s), kBlue);
    // Row 2, column 1 holds a class with no table entry, so it is painted as the background.
    EXPECT_EQ(shownAt(form, 1.5, 2.5, s), kWhite);  // a class no class of the table holds
    // The image window drawn is written back; the current command is done.
    EXPECT_EQ(ImgX2, QStringLiteral("3"));
    EXPECT_EQ(ImgY2, QStringLiteral("2"));
    // PreviousZoom holds the same window, so a View Zoom Previous straight after the load returns
    // here.
    EXPECT_EQ(form->zoomState().PreviousZoom, (std::array<qint16, 4>{0, 0, 3, 2}));
    EXPECT_TRUE(CurrentFunction.isEmpty());
    EXPECT_TRUE(CurrentParameters.isEmpty());
    // The toolbar last shown is the one for the window type.
    EXPECT_EQ(host_.toolbar.constLast(), QStringLiteral("Image"));
}

TEST_F(ChildWindow, RedrawOfAnUnchangedListComesFromTheCanvas) {
    FormSub *form = openImage();
    const double s = scaleOf(form);
    // The file is gone: a redraw that read it again would report it.
    ASSERT_TRUE(QFile::remove(image_));
    run(form, QStringLiteral("View Redraw"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kRed);
    // The redraw is not appended to the list.
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1);
}

// A size change must replay the list and fill the whole new client area. A second size change must
// need the file again, not reuse the old canvas.
TEST_F(ChildWindow, ResizeReplaysTheListAtTheNewSize) {
    FormSub *form = openImage();
    // At the starting size both 200 / 4 columns and 150 / 3 rows give 50.
    ASSERT_DOUBLE_EQ(scaleOf(form), 50.0);
    EXPECT_EQ(shownAt(form, 3.6, 0.5, 50.0), kBlue);
    form->SetClientSize(QSize(320, 120));
    QCoreApplication::processEvents();
    // 320 / 4 columns gives 80, but 120 / 3 rows gives 40. The smaller scale fits both, so 40 is
    // taken.
    ASSERT_DOUBLE_EQ(scaleOf(form), 40.0);
    EXPECT_TRUE(shown_.list.isEmpty());
    EXPECT_EQ(shownAt(form, 3.5, 1.5, 40.0), kBlue);
    // At scale 40 the four columns end at 160 pixels, so x = 4.5 × 40 = 180 is background.
    EXPECT_EQ(shownAt(form, 4.5, 0.5, 40.0), kWhite);  // beyond the image now
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1);
    // The picture covers the whole new client area.
    EXPECT_EQ(form->MapBox()->size(), QSize(320, 120));
    const QImage shown = form->MapBox()->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(320, 120));
    // OR-ing in 0xFF000000 forces the alpha opaque, so only the colour is compared with kWhite.
    EXPECT_EQ(shown.pixel(318, 118) | 0xFF000000, kWhite);

    // A new size needs the file again.
    ASSERT_TRUE(QFile::remove(image_));
    form->SetClientSize(QSize(200, 150));
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown_.list.isEmpty());
    // The report names the routine mvd_dll.ImgLoad and the path followed by message 8722.
    EXPECT_EQ(shown_.list.constLast().text, errorBox(image_ + GetText(8722), QStringLiteral("mvd_dll.ImgLoad")));
}

// Replay must restore the image window from the load item itself, whether the item carries an
// explicit 0,0,0,0 window or none at all. It must also ignore whatever another window left in the
// globals.
TEST_F(ChildWindow, ReplayDrawsInTheImageWindowOfItsOwnItems) {
    // Loads given with and without their image window.
    const struct {
        QString parameters;
    } cases[] = {
        {openParameters()},
        {openParameters() + QStringLiteral(",0,0,0,0")},
    };
    for (const auto &c : cases) {
        FormSub *form = newWindow();
        // The globals start at zero, so the 3 asserted after the run can only come from the load.
        ImgX1 = ImgY1 = ImgX2 = ImgY2 = QStringLiteral("0");  // as the open's options leave them
        run(form, QStringLiteral("File Open Image"), c.parameters);
        ASSERT_EQ(ImgX2, QStringLiteral("3"));
        // Another window's load or zoom leaves its own image window behind.
        ImgX1 = ImgY1 = QStringLiteral("1");
        ImgX2 = QStringLiteral("2");
        ImgY2 = QStringLiteral("1");
        // The resize replays the list, and the replay must rewrite the globals to 0,0,3,2 for both
        // parameter forms.
        form->SetClientSize(QSize(240, 150));
        QCoreApplication::processEvents();
        EXPECT_EQ((QStringList{ImgX1, ImgY1, ImgX2, ImgY2}), (QStringList{"0", "0", "3", "2"}))
            << qPrintable(c.parameters);
        const double s = scaleOf(form);
        EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kRed);
        EXPECT_EQ(shownAt(form, 3.5, 1.5, s), kBlue);
        // A redraw from the kept picture leaves the variables as a replay would.
        ImgX1 = ImgY1 = QStringLiteral("1");
        // This redraw comes from the kept canvas, yet it must still reset ImgX1 and ImgY1 as a
        // replay would.
        run(form, QStringLiteral("View Redraw"));
        EXPECT_EQ((QStringList{ImgX1, ImgY1, ImgX2, ImgY2}), (QStringList{"0", "0", "3", "2"}))
            << qPrintable(c.parameters);
        EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kRed);
    }
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
}

// Each state change resizes the map box. The picture must be redrawn at the new size, and come
// back at the old scale after restore.
TEST_F(ChildWindow, MaximizedAndRestoredWindowReplaysAtEachSize) {
    FormSub *form = openImage();
    const QSize normal = form->MapBox()->size();
    form->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_NE(form->MapBox()->size(), normal);
    // The kept picture follows the box size, not the size it was first drawn at.
    EXPECT_EQ(form->MapBox()->Picture().size(), form->MapBox()->size());
    double s = scaleOf(form);
    EXPECT_EQ(shownAt(form, 3.5, 1.5, s), kBlue);
    EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kRed);
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MapBox()->size(), normal);
    s = scaleOf(form);
    EXPECT_EQ(shownAt(form, 3.5, 1.5, s), kBlue);
    // Minimizing then restoring returns to the normal size, so the earlier scale s is reused for
    // sampling.
    form->showMinimized();
    QCoreApplication::processEvents();
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MapBox()->size(), normal);
    EXPECT_EQ(shownAt(form, 3.5, 1.5, s), kBlue);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
}

// Windows resized one after the other, as the Window menu's arrangements
// and a maximize and restore do, each show on screen what a fresh window of
// their new size draws from their list.
TEST_F(ChildWindow, ArrangedWindowsShowTheirWholePictureAtTheirNewPlace) {
    QList<FormSub *> forms;
    for (int k = 0; k < 3; ++k) forms.append(openImage());
    const QSize area = area_->viewport()->size();
    const int n = int(forms.size());
    // Four arrangements run in turn on the same three windows. Each one leaves new geometries to
    // check.
    const std::function<void()> arrangements[] = {
        [&] {  // side by side
            for (int k = 0; k < n; ++k) forms[k]->setGeometry(k * area.width() / n, 0, area.width() / n, area.height());
        },
        [&] {  // one above the other
            for (int k = 0; k < n; ++k)
                forms[k]->setGeometry(0, k * area.height() / n, area.width(), area.height() / n);
        },
        [&] {  // overlapping, each a step from the one before
            // Widths step 300, 340, 380 and heights step 220, 200, 180, with each window offset 30
            // pixels from the one before.
            for (int k = 0; k < n; ++k) forms[k]->setGeometry(30 * k, 30 * k, 300 + 40 * k, 220 - 20 * k);
        },
        [&] {  // the last one maximized and restored at once
            forms[n - 1]->showMaximized();
            forms[n - 1]->showNormal();
        },
    };
    // A separate area where a fresh window of the same client size loads the image, giving the
    // reference picture for comparison.
    QMdiArea freshArea;
    freshArea.resize(area_->size());
    freshArea.show();
    for (std::size_t a = 0; a < std::size(arrangements); ++a) {
        arrangements[a]();
        QCoreApplication::processEvents();
        // What the screen holds, not a new painting of the widgets.
        const QImage screen =
            area_->screen()->grabWindow(area_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        for (int k = 0; k < n; ++k) {
            FormSub *form = forms[k];
            // Only the last window, in front, is wholly on screen after an overlap.
            if (a >= 2 && k != n - 1) continue;
            auto fresh = std::make_unique<FormSub>(&host_);
            // With delete-on-close off, the unique_ptr stays the window's only owner.
            fresh->setAttribute(Qt::WA_DeleteOnClose, false);
            freshArea.addSubWindow(fresh.get());
            // The fresh window takes the exact client size of the window under test, so any
            // difference can only come from the drawing.
            fresh->SetClientSize(form->MapBox()->size());
            fresh->show();
            QCoreApplication::processEvents();
            ASSERT_EQ(fresh->MapBox()->size(), form->MapBox()->size());
            run(fresh.get(), QStringLiteral("File Open Image"), openParameters());
            const QImage expected = fresh->MapBox()->Picture().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(form->MapBox()->Picture().convertToFormat(QImage::Format_RGB32), expected)
                << "arrangement " << a << ", window " << k;
            // The box's origin is mapped into area_ coordinates, matching the grab of area_'s own
            // window.
            const QRect place(form->MapBox()->mapTo(area_.get(), QPoint(0, 0)), form->MapBox()->size());
            ASSERT_TRUE(screen.rect().contains(place));
            // The pixels on screen must equal the fresh window's picture, so a stale or partly
            // repainted window fails here.
            EXPECT_EQ(screen.copy(place), expected) << "arrangement " << a << ", window " << k;
        }
    }
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
}

// Each undo drops the last list item and replays what remains. An undo on an empty list reports
// message 8665.
TEST_F(ChildWindow, UndoRemovesTheLastItemAndReplays) {
    FormSub *form = openImage();
    // Retrieve appends a second item and draws over the first.
    run(form, QStringLiteral("File Retrieve Image"), openParameters());
    ASSERT_EQ(form->commandList().ListFunctions.size(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - four"));
    const double s = scaleOf(form);

    run(form, QStringLiteral("Edit Undo"));
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1);
    EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kRed);

    // The second undo empties the list, so the replay leaves a blank, white picture.
    run(form, QStringLiteral("Edit Undo"));
    EXPECT_TRUE(form->commandList().ListFunctions.isEmpty());
    EXPECT_EQ(shownAt(form, 0.5, 0.5, s), kWhite);
    EXPECT_TRUE(shown_.list.isEmpty());

    // The third undo has nothing to remove and shows exactly one message.
    run(form, QStringLiteral("Edit Undo"));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_EQ(shown_.list[0].text, GetText(8665));
}

// Retrieve draws over the picture and adds to the list. It takes the caption and type from the
// file only while the window is still "New".
TEST_F(ChildWindow, RetrieveDrawsOverAndKeepsCaptionAndType) {
    FormSub *form = newWindow();
    run(form, QStringLiteral("File New Bitmap"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - ") + GetText(4960));
    run(form, QStringLiteral("File Retrieve Image"), openParameters());
    // A window still "New" takes the retrieved file's caption and type.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - four"));
    EXPECT_EQ(form->SubWinType(), QStringLiteral("Image"));
    // Twelve pixels of class 5, all blue, fill the whole image.
    const QString other = writeImage(QStringLiteral("other.img"), std::vector<uint8_t>(12, 5));
    // The parameters are path, an empty field, then the colour table.
    run(form, QStringLiteral("File Retrieve Image"), other + QStringLiteral(",,") + table_);
    // The window is now an Image, so the second retrieve keeps the caption "four".
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - four"));
    EXPECT_EQ(shownAt(form, 0.5, 0.5, scaleOf(form)), kBlue);
    // New Bitmap plus two retrieves gives three items.
    EXPECT_EQ(form->commandList().ListFunctions.size(), 3);
}

// An unknown command is reported under FormSub.RunFunction once and kept out of the list. A later
// replay therefore cannot report it again.
TEST_F(ChildWindow, UnknownCommandIsReportedOnceAndNotKept) {
    FormSub *form = openImage();
    run(form, QStringLiteral("File Frobnicate"), QStringLiteral("x"));
    // Counts only the unknown-command box for the exact routine, so other messages don't disturb
    // the count.
    const auto unknown = [this] {
        return std::count_if(shown_.list.begin(), shown_.list.end(), [](const Shown &m) {
            return m.text == errorBox(GetText(8666), QStringLiteral("FormSub.RunFunction"));
        });
    };
    EXPECT_EQ(unknown(), 1);
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1);
    // The resize replays the list, and the unknown command is not in it.
    form->SetClientSize(QSize(260, 150));
    QCoreApplication::processEvents();
    run(form, QStringLiteral("View Redraw"));
    EXPECT_EQ(unknown(), 1);
    // The failed command still leaves no command current.
    EXPECT_TRUE(CurrentFunction.isEmpty());
}

// Each text or bitmap load of a missing file must add exactly one report naming its own routine.
// Neither the not-implemented text nor the unknown-command text may appear.
TEST_F(ChildWindow, TextAndBitmapCommandsReportAMissingFileUnderTheirRoutine) {
    FormSub *form = openImage();
    const auto said = [this](const QString &text) {
        return std::count_if(
            shown_.list.begin(), shown_.list.end(), [&text](const Shown &m) { return m.text.contains(text); });
    };
    const QString notImplemented = GetText(8405);
    const QString unknown = GetText(8666);
    const struct {
        const char *command;
        const char *routine;
    } cases[] = {{"File Open Text", "FormSub.TextLoad"},
                 {"Batch Edit", "FormSub.TextLoad"},
                 {"File Retrieve Bitmap", "FormSub.BitmapLoad"},
                 {"File Open Bitmap", "FormSub.BitmapLoad"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // The count is taken before each run, because earlier cases already added reports under
        // the same routine.
        const auto before = said(QString::fromLatin1(c.routine));
        run(form, QString::fromLatin1(c.command), QStringLiteral("x.txt"));
        EXPECT_EQ(said(QString::fromLatin1(c.routine)), before + 1);
        EXPECT_EQ(said(notImplemented), 0);
        EXPECT_EQ(said(unknown), 0);
    }
}

TEST_F(ChildWindow, EngineFailureIsReportedOnceAfterTheCommand) {
    // The display engine of this build draws no ERDAS or IDRISI image: the
    // ERDAS load leaves the failure to the channel, the IDRISI load reports
    // it itself; either way it is shown once.
    const QString lan = writeFile(QStringLiteral("scene.lan"), QByteArray(200, '\0'));
    const QString rst = writeFile(QStringLiteral("scene.rst"), QByteArray(12, '\0'));
    const struct {
        const char *command;
        QString parameters;
        const char *type;
    } cases[] = {
        {"File Open Erdas Image", lan + QStringLiteral(",1,2,3"), "Erdas"},
        {"File Open Idrisi Image", rst, "Idrisi"},
    };
    for (const auto &c : cases) {
        // Cleared per case, so each command's message count stands alone.
        shown_.list.clear();
        FormSub *form = newWindow();
        run(form, QString::fromLatin1(c.command), c.parameters);
        // Exactly one report per failed load, whichever side shows it.
        EXPECT_EQ(shown_.list.size(), 1) << c.command;
        // The type and caption are set even though the engine drew nothing.
        EXPECT_EQ(form->SubWinType(), QString::fromLatin1(c.type));
        EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - scene")));
    }
}

// The list queries must read the window's own load item. ClrName is set as a side effect, while
// ImgX1 and CurrentFunction are left alone.
TEST_F(ChildWindow, QueriesOfTheListGiveTheWindowsFiles) {
    FormSub *form = openImage();
    // Both names are cleared first, so the asserted ClrName can only come from the query.
    ImgName.clear();
    ClrName.clear();
    ImgX1 = QStringLiteral("7");
    CurrentFunction = QStringLiteral("Edit Copy");
    EXPECT_EQ(form->executor().getWindowSubFilename(), image_);
    EXPECT_EQ(ImgX1, QStringLiteral("7"));
    EXPECT_EQ(ClrName, table_);
    EXPECT_EQ(form->executor().getWindowSubColorTable(), table_);
    EXPECT_EQ(CurrentFunction, QStringLiteral("Edit Copy"));

    FormSub *text = newWindow();
    run(text, QStringLiteral("File New Text"));
    // A text window has no load item, so both queries give empty strings.
    EXPECT_EQ(text->executor().getWindowSubFilename(), QString());
    EXPECT_EQ(text->executor().getWindowSubColorTable(), QString());
}

// The legend column appears only when the ShowLegends preference is yes. Lowercase "y" counts, and
// the column sits at the right edge of the 100-pixel box.
TEST_F(ChildWindow, LegendColumnFollowsThePreference) {
    FormSub *form = newWindow(QSize(100, 80));
    Preferences.ShowLegends = QStringLiteral("N");
    form->legends().LegendAreaInit();
    EXPECT_EQ(form->legendLayout().LegendWidth, 0);
    Preferences.ShowLegends = QStringLiteral("y");
    form->legends().LegendAreaInit();
    EXPECT_GT(form->legendLayout().LegendWidth, 0);
    EXPECT_LE(form->legendLayout().LegendWidth, 50);
    // The column is flush right: with a 100-pixel box, LegendLeft is 100 minus the width.
    EXPECT_EQ(form->legendLayout().LegendLeft, 100 - form->legendLayout().LegendWidth);
    const QFont legend = form->MapBox()->font();
    EXPECT_EQ(legend.pointSize(), 8);
    EXPECT_FALSE(legend.bold() || legend.italic() || legend.underline() || legend.strikeOut());

    // An image keeps the legend column free.
    run(form, QStringLiteral("File Open Image"), openParameters());
    const QImage shown = form->MapBox()->grab().toImage();
    // Pixel 99 lies in the legend column and stays white. Pixel 1 lies in the image and is red.
    EXPECT_EQ(shown.pixel(99, 1) | 0xFF000000, kWhite);
    EXPECT_EQ(shown.pixel(1, 1) | 0xFF000000, kRed);
}

// Turning an image window into a text window drops its engine window, hides the map box and shows
// the text box.
TEST_F(ChildWindow, NewTextWindowHasNoEngineWindow) {
    FormSub *form = openImage();
    run(form, QStringLiteral("File New Text"));
    EXPECT_EQ(form->DisplayId(), 0);
    EXPECT_EQ(form->SubWinType(), QStringLiteral("Text"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - ") + GetText(4965));
    EXPECT_TRUE(form->TextBox()->isVisible());
    EXPECT_FALSE(form->MapBox()->isVisible());
    // The text is in the plain font, not in the window's bold one.
    EXPECT_TRUE(form->font().bold());
    EXPECT_FALSE(form->TextBox()->font().bold());

    // With the cursor after "ab", Edit Delete removes the character after it, so "abcdef" becomes
    // "abdef".
    form->TextBox()->setPlainText(QStringLiteral("abcdef"));
    QTextCursor cursor = form->TextBox()->textCursor();
    cursor.setPosition(2);
    form->TextBox()->setTextCursor(cursor);
    run(form, QStringLiteral("Edit Delete"));
    EXPECT_EQ(form->TextBox()->toPlainText(), QStringLiteral("abdef"));
}

// Batch Play hands the file to the host, switches BatchMode to playing and adds nothing to the
// list.
TEST_F(ChildWindow, BatchPlayHandsTheFileToTheMainWindow) {
    FormSub *form = newWindow();
    run(form, QStringLiteral("Batch Play"), QStringLiteral("run.bat"));
    EXPECT_EQ(host_.batches, QStringList{QStringLiteral("run.bat")});
    EXPECT_EQ(BatchMode, kBatchPlaying);
    EXPECT_TRUE(form->commandList().ListFunctions.isEmpty());
}

TEST_F(ChildWindow, BatchPlayWhileRecordingLeavesTheRecordingToTheRunner) {
    // The main window's runner plays the file on a stack of its own and goes
    // on recording; the window must not turn the recording into a play.
    BatchMode = kBatchRecording;
    FormSub *form = newWindow();
    run(form, QStringLiteral("Batch Play"), QStringLiteral("run.bat"));
    EXPECT_EQ(host_.batches, QStringList{QStringLiteral("run.bat")});
    EXPECT_EQ(BatchMode, kBatchRecording);
    // BatchMode is a global, so it is put back for the tests that follow.
    BatchMode = kBatchIdle;
}

// During recording, activating a window records "Window Select" with its number and closing
// records "File Close". A window's first activation records nothing.
TEST_F(ChildWindow, RecordsWindowSelectAndFileCloseWhileRecording) {
    QStringList recorded;
    // Each recorded line is the name and its count parameters joined with '|', e.g. "Window
    // Select|1".
    seams_.replace(veldra::commands::batchCommandRecorder,
                   [&recorded](const QString &name, int count, const veldra::commands::ParamSlots &values) {
                       QStringList line{name};
                       for (int i = 0; i < count; ++i) line.append(veldra::commands::paramText(values[size_t(i)]));
                       recorded.append(line.join(u'|'));
                   });
    BatchMode = kBatchRecording;
    FormSub *first = newWindow();
    FormSub *second = newWindow();
    EXPECT_TRUE(recorded.isEmpty());  // first activations record nothing
    area_->setActiveSubWindow(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorded, QStringList{QStringLiteral("Window Select|1")});
    // Closing also tells the host to kill window 2 and leaves WindowCurrent at -1.
    second->close();
    EXPECT_EQ(recorded.constLast(), QStringLiteral("File Close"));
    EXPECT_EQ(host_.killed, QList<qint16>{2});
    EXPECT_EQ(WindowCurrent, -1);
}

// While a batch is recorded, a window that closes records "File Close",
// unless it closes inside the File Close command, which recorded itself: the
// command running is asked, not the name the last command left current.
TEST_F(ChildWindow, AClosingRecordsFileCloseUnlessFileCloseRuns) {
    const CommandRecord *fileClose = FindCommand(QStringLiteral("File Close"));
    ASSERT_NE(fileClose, nullptr);
    // Each case sets what runs as the window closes and what CurrentFunction holds, then says
    // whether a "File Close" should be recorded.
    const struct {
        const char *name;
        const char *running;      // the command running as the window closes; null: none
        const char *lastCommand;  // the name left current by the last command
        bool recorded;
    } cases[] = {
        {"by its close button", nullptr, "", true},
        {"by its close button after a File Close", nullptr, "File Close", true},
        {"inside File Close", "File Close", "File Close", false},
        {"inside File New Project", "File New Project", "File New Project", true},
    };
    for (const auto &c : cases) {
        QStringList recorded;
        // The guard and the rollback restore the recorder and BatchMode at the end of each
        // iteration.
        const SeamGuard recorder = veldra::commands::batchCommandRecorder.replace(
            [&recorded](const QString &name, int, const veldra::commands::ParamSlots &) { recorded.append(name); });
        const QScopedValueRollback<qint16> recording(BatchMode, kBatchRecording);
        FormSub *form = newWindow();
        CurrentFunction = QString::fromLatin1(c.lastCommand);
        {
            // The RunningCall exists only inside this block, so the close sees it as the running
            // command and later code does not.
            std::optional<RunningCall> running;
            if (c.running != nullptr) {
                const QString name = QString::fromLatin1(c.running);
                running.emplace(CommandCallOf(name, QString()), name);
            }
            form->close();
        }
        // The window activated next may record its selection.
        EXPECT_EQ(recorded.count(QStringLiteral("File Close")), c.recorded ? 1 : 0) << c.name;
    }
    CurrentFunction.clear();
}

// Closing the active window must free only its own engine window and activate the one before it,
// in the engine too. A recording must write the close before the selection.
TEST_F(ChildWindow, ClosingTheActiveWindowHandsActivationToTheNextOne) {
    QStringList recorded;
    seams_.replace(veldra::commands::batchCommandRecorder,
                   [&recorded](const QString &name, int count, const veldra::commands::ParamSlots &values) {
                       QStringList line{name};
                       for (int i = 0; i < count; ++i) line.append(veldra::commands::paramText(values[size_t(i)]));
                       recorded.append(line.join(u'|'));
                   });
    FormSub *first = openImage();
    FormSub *second = openImage();
    // Activating first and then second makes second active and first the one to fall back to.
    area_->setActiveSubWindow(first);
    area_->setActiveSubWindow(second);
    QCoreApplication::processEvents();
    ASSERT_EQ(WindowCurrent, second->DisplayId());
    // The closing window's own engine window is the one it frees; the
    // window that becomes active afterwards is the current one, in the
    // engine too, and a recording closes before it selects.
    BatchMode = kBatchRecording;
    second->setAttribute(Qt::WA_DeleteOnClose);  // as the main window opens them
    second->close();
    QCoreApplication::processEvents();
    // Only the closing window's engine window, number 2, is freed.
    EXPECT_EQ(host_.killed, QList<qint16>{2});
    EXPECT_EQ(area_->activeSubWindow(), first);
    EXPECT_EQ(WindowCurrent, first->DisplayId());
    // Order matters: the close is recorded before the selection of window 1.
    EXPECT_EQ(recorded, (QStringList{QStringLiteral("File Close"), QStringLiteral("Window Select|1")}));
    qint16 column = -1;
    qint16 row = -1;
    const double s = scaleOf(first);
    // The engine is asked directly to map pixel (2.5s, 1.5s). Getting column 2 and row 1 shows it
    // now maps through first's window.
    EXPECT_EQ(MVD5(GetImageCoords)(qint16(2.5 * s), qint16(1.5 * s), &column, &row), 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
}

// With a project open, the hook hears each command and each window activation. A window closes
// only while the project is closing it.
TEST_F(ChildWindow, OpenProjectHearsCommandsAndWindowNumbers) {
    ProjectRecorder project;
    seams_.replace(projectWindowHook, &project);
    // ProjectOpen makes the window report to the hook.
    ProjectOpen = true;
    FormSub *form = openImage();
    EXPECT_EQ(project.labels, QStringList{QStringLiteral("File Open Image,") + openParameters()});
    newWindow();
    // Making form active again tells the hook window number 1.
    area_->setActiveSubWindow(form);
    QCoreApplication::processEvents();
    EXPECT_EQ(project.numbers.constLast(), 1);

    // Only the project closes its windows.
    form->close();
    EXPECT_TRUE(host_.killed.isEmpty());
    ASSERT_FALSE(shown_.list.isEmpty());
    // The refused close shows message 8361 and frees no engine window.
    EXPECT_EQ(shown_.list.constLast().text, GetText(8361));
    // With ProjectClosingWindow set, the same close goes through and window 1 is freed.
    ProjectClosingWindow = true;
    form->close();
    EXPECT_EQ(host_.killed, QList<qint16>{1});
}

// Each tool command sets a mouse mode and may set a notify prompt. Only the Draw Map commands
// leave a pending map command and are kept in the list.
TEST_F(ChildWindow, ToolCommandsSetTheToolAndPromptAndAreNotKept) {
    QString notify;
    // statusPanels takes a text setter and a second callback. Only the notify panel's text is
    // captured.
    seams_.replace(statusPanels,
                   {[&notify](const QString &key, const QString &text) {
                        if (key == kPanelNotify) notify = text;
                    },
                    [](const QString &, bool) {}});
    const struct {
        const char *command;
        qint16 mode;
        // The mode expected in MouseMode, the message number of the prompt, and whether the
        // command is left pending.
        qint16 prompt;  // 0: the prompt stays as it was
        bool pendingMap;
    } cases[] = {
        {"Edit Cut", 18, 8803, false},
        {"Edit Copy", 14, 8804, false},
        {"Edit Delete", 18, 8804, false},
        {"View Zoom In", 22, 8803, false},
        {"View Zoom Out", 31, 0, false},
        {"View Pan Dynamic", 32, 0, false},
        {"View Zoom Feature", 24, 8811, false},
        {"Draw Map Point", 2, 8800, true},
        {"Draw Map Line", 4, 8809, true},
        {"Draw Map Region", 6, 8805, true},
    };
    FormSub *form = openImage();
    for (const auto &c : cases) {
        // "before" is a sentinel, so a command that sets no prompt is seen to leave it unchanged.
        notify = QStringLiteral("before");
        // Cleared per case, so only this command can set it.
        form->drawing().PendingMapCommand.clear();
        run(form, QString::fromLatin1(c.command));
        EXPECT_EQ(form->drawing().MouseMode, c.mode) << c.command;
        EXPECT_EQ(notify, c.prompt > 0 ? GetText(c.prompt) : QStringLiteral("before")) << c.command;
        EXPECT_EQ(form->drawing().PendingMapCommand, c.pendingMap ? QString::fromLatin1(c.command) : QString())
            << c.command;
    }
    // Only the Draw commands are kept.
    EXPECT_EQ(form->commandList().ListFunctions.size(), 4);
    EXPECT_TRUE(shown_.list.isEmpty());
}

// A window that starts while a command runs (the windows a played batch
// opens) empties the status panels, not the busy text of a command refused
// meanwhile: it stays until the running command ends.
TEST_F(ChildWindow, AWindowsStartLeavesTheBusyText) {
    QMap<QString, QString> panels;
    seams_.replace(
        statusPanels,
        {[&panels](const QString &key, const QString &text) { panels[key] = text; }, [](const QString &, bool) {}});
    FormSub *form = openImage();
    const QString busy = BusyText(QStringLiteral("Batch Play"));
    {
        // While this RunningCommand lives, Batch Play counts as running, no new command may start,
        // and the message panel shows its busy text.
        const RunningCommand play(QStringLiteral("Batch Play"));
        EXPECT_FALSE(MayStartCommand());
        EXPECT_EQ(panels.value(kPanelMessage), busy);
        // InitWindow must clear this notify text but leave the busy message.
        SetNotify(QStringLiteral("Click the first corner"));
        form->InitWindow();
        form->InitWindowStructure();
        EXPECT_EQ(panels.value(kPanelNotify), QString());
        EXPECT_EQ(panels.value(kPanelMessage), busy);
        // Opening and closing a second window during the run must not clear the busy text either.
        FormSub *another = openImage();
        EXPECT_EQ(panels.value(kPanelMessage), busy);
        another->close();
        EXPECT_EQ(panels.value(kPanelMessage), busy);
    }
    // The busy text goes only when the running command's scope ends.
    EXPECT_EQ(panels.value(kPanelMessage), QString());
}

// Project Init empties the list, resets the type to "New", clears LegDataMin and LegDataMax and
// blanks the picture. It keeps the caption.
TEST_F(ChildWindow, ProjectInitEmptiesTheWindow) {
    FormSub *form = openImage();
    LegDataMin = QStringLiteral("1");
    LegDataMax = QStringLiteral("9");
    run(form, QStringLiteral("Project Init"));
    EXPECT_TRUE(form->commandList().ListFunctions.isEmpty());
    EXPECT_EQ(form->SubWinType(), QStringLiteral("New"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("1 - four"));
    EXPECT_TRUE(LegDataMin.isEmpty());
    EXPECT_TRUE(LegDataMax.isEmpty());
    EXPECT_EQ(shownAt(form, 0.5, 0.5, scaleOf(form)), kWhite);
}

TEST_F(ChildWindow, ReplayStopsAtAnItemWithoutTab) {
    FormSub *form = openImage();
    // An item with no tab is put first, so replay meets it before the valid load.
    form->commandList().ListFunctions.prepend(QStringLiteral("File Open Image"));
    CurrentFunction = QStringLiteral("Edit Copy");
    form->executor().RedrawWindow();
    // Replay stops at the bad item, so the load after it never draws.
    EXPECT_EQ(shownAt(form, 0.5, 0.5, scaleOf(form)), kWhite);  // nothing after the bad item ran
    // Stopping restores CurrentFunction and turns Replaying off.
    EXPECT_EQ(CurrentFunction, QStringLiteral("Edit Copy"));
    EXPECT_FALSE(form->commandList().Replaying);
}

// Resizing a back window replays it but must leave WindowCurrent on the front window.
TEST_F(ChildWindow, ResizingAnotherWindowKeepsTheCurrentOne) {
    FormSub *back = openImage();
    FormSub *front = openImage();
    ASSERT_NE(back->DisplayId(), front->DisplayId());
    ASSERT_EQ(WindowCurrent, front->DisplayId());
    back->SetClientSize(QSize(240, 150));
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowCurrent, front->DisplayId());
    EXPECT_EQ(shownAt(back, 3.5, 1.5, scaleOf(back)), kBlue);
    EXPECT_TRUE(shown_.list.isEmpty());
}

// A load that failed keeps its item. A later redraw must load it again rather than repaint the
// failed canvas.
TEST_F(ChildWindow, PictureDrawnWithAFailureIsDrawnAfreshByRedraw) {
    FormSub *form = newWindow();
    const QString later = path(QStringLiteral("later.img"));
    // The file does not exist yet, so the load reports one error.
    run(form, QStringLiteral("File Open Image"), later + QStringLiteral(",,") + table_);
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1);
    // The file arrives: a redraw reads it.
    ASSERT_TRUE(QFile::copy(image_, later));
    run(form, QStringLiteral("View Redraw"));
    // No new message appears, and the now-present file draws red.
    EXPECT_EQ(shown_.list.size(), 1);
    EXPECT_EQ(shownAt(form, 0.5, 0.5, scaleOf(form)), kRed);
}

// Closing a changed text asks closeAsker. StayOpen keeps the window; Yes with a failed save keeps
// it and shows a message; No closes it.
TEST_F(ChildWindow, ChangedTextAsksBeforeClosing) {
    QStringList asked;
    using veldra::commands::CloseAnswer;
    CloseAnswer answer = CloseAnswer::StayOpen;
    // The asker records "title|text" and returns whatever answer the test has set.
    seams_.replace(veldra::commands::closeAsker, [&](const QString &text, const QString &title) {
        asked.append(title + u'|' + text);
        return answer;
    });
    FormSub *form = newWindow();
    run(form, QStringLiteral("File New Text"));
    EXPECT_FALSE(form->files().textChanged());
    form->TextBox()->setPlainText(QStringLiteral("notes"));
    ASSERT_TRUE(form->files().textChanged());

    form->close();  // Escape: it stays
    EXPECT_TRUE(host_.killed.isEmpty());
    EXPECT_EQ(form->TextBox()->toPlainText(), QStringLiteral("notes"));
    ASSERT_EQ(asked.size(), 1);
    // The title is message 8362. The text is 8360, a newline, then 8240.
    EXPECT_EQ(asked[0], GetText(8362) + u'|' + GetText(8360) + u'\n' + GetText(8240));

    // Yes: a text that could not be saved keeps its window.
    answer = CloseAnswer::Yes;
    shown_.list.clear();
    form->close();
    EXPECT_TRUE(host_.killed.isEmpty());
    EXPECT_FALSE(shown_.list.isEmpty());

    answer = CloseAnswer::No;
    form->close();
    // Only the No answer lets the window close, and the host kills window 1.
    EXPECT_EQ(host_.killed, QList<qint16>{1});
}

// ---------------------------------------------------------------------------
// Zoom and pan

TEST(ZoomWindow, PansRecentresAndZoomsOutAsTheArithmeticSays) {
    // A pan moves the window by 0.75 of its own size. The 100 columns give 75, so LEFT turns
    // 200..300 into 125..225.
    const ZoomWindow16 w{200, 0, 300, 50};  // 100 columns, 50 rows
    struct PanCase {
        const char *direction;
        ZoomWindowNumbers expected;
    } pans[] = {{"LEFT", {125, 0, 225, 50}},
                {"RIGHT", {275, 0, 375, 50}},
                {"UP", {200, -38, 300, 12}},  // 0.75 x 50 = 37.5 rounds to even: 38
                {"DOWN", {200, 38, 300, 88}}};
    for (const PanCase &c : pans) EXPECT_EQ(PanWindow(w, QString::fromLatin1(c.direction)), c.expected) << c.direction;
    // Direction names are matched case-sensitively, so "left" gives no window.
    EXPECT_FALSE(PanWindow(w, QStringLiteral("left")));
    // At the left edge a pan leaves the image.
    EXPECT_EQ(PanWindow({0, 0, 100, 10}, QStringLiteral("LEFT")), (ZoomWindowNumbers{-75, 0, 25, 10}));

    EXPECT_EQ(RecentreWindow({0, 0, 100, 100}, 10, 60), (ZoomWindowNumbers{0, 10, 100, 110}));
    // Both zoom-out calls double the width and the height: 200 becomes 400 and 100 becomes 200. In
    // the second call, 200..400 and 100..200 keep their centre (300, 150) and become 100..500 and
    // 50..250.
    EXPECT_EQ(ZoomOutWindow({200, 0, 400, 100}, 300, 50, false), (ZoomWindowNumbers{100, 0, 500, 200}));
    EXPECT_EQ(ZoomOutWindow({200, 100, 400, 200}, 0, 0, true), (ZoomWindowNumbers{100, 50, 500, 250}));

    // Past the 16-bit range nothing is made of it.
    EXPECT_FALSE(ZoomWindowFromNumbers({0, 0, 40000, 10}));
    // A width of 31000 pans left by 23250, giving -55250, which is below the qint16 range.
    const std::optional<ZoomWindowNumbers> far = PanWindow({-32000, 0, -1000, 10}, QStringLiteral("LEFT"));
    ASSERT_TRUE(far);
    EXPECT_FALSE(ZoomWindowFromNumbers(*far));
    // Values round half to even: 1.5 to 2, 2.5 to 2, -0.5 to 0. Order is kept as given, even with
    // x2 below x1.
    EXPECT_EQ(ZoomWindowFromNumbers({1.5, 2.5, -0.5, 3}), (ZoomWindow16{2, 2, 0, 3}));
}

namespace {

// A host that lists its windows, as the main window's registry does.
class ListingHost : public RecordingHost {
public:
    // The zoom spread reads this list to find the other windows.
    QList<QPointer<FormSub>> SubWindows() const override { return windows; }
    QList<QPointer<FormSub>> windows;
};

// Adds a 100 by 10 image whose left half is red and right half blue, for checking zoomed and
// panned views by the red share of a row.
class Zooming : public ChildWindow {
protected:
    void SetUp() override {
        ChildWindow::SetUp();
        // 100 columns by 10 rows: class 0 (red) in columns 0-49, class 5
        // (blue) in 50-99; longitude 20 + column, latitude 10 - row.
        std::vector<uint8_t> pixels;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 100; ++c) pixels.push_back(c < 50 ? 0 : 5);
        // 100 columns by 10 rows, with class 0 in columns 0-49 and class 5 in 50-99.
        wide_ = writeImage(QStringLiteral("halves.img"), pixels, 100, 10);
    }

    // Opens the wide image at a 200×150 client size. The host argument lets a test route it
    // through a ListingHost.
    FormSub *openWide(FormSubHost *host = nullptr) {
        auto *form = new FormSub(host ? host : &host_);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form);
        form->SetClientSize(QSize(200, 150));
        // Numbers windows 1, 2, … in opening order, so each gets a distinct window number.
        form->ChangeWindowID(qint16(forms_.size() + 1));
        form->show();
        area_->setActiveSubWindow(form);
        QCoreApplication::processEvents();
        forms_.append(form);
        run(form, QStringLiteral("File Open Image"), wide_ + QStringLiteral(",,") + table_);
        return form;
    }

    // The first list item, which zooms rewrite in place.
    static QString item(const FormSub *form) { return form->commandList().ListFunctions.value(0); }

    // The share of red among the red and blue pixels of picture row y.
    static double redShare(FormSub *form, int y) {
        const QImage shown = form->MapBox()->grab().toImage();
        int red = 0, blue = 0;
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y) | 0xFF000000;
            red += p == kRed;
            blue += p == kBlue;
        }
        // Returns -1 for a row with neither colour, keeping it apart from a true share of 0.
        return red + blue == 0 ? -1 : double(red) / (red + blue);
    }

    QString wide_;
};

}  // namespace

TEST_F(Zooming, LatLongPanPreviousAndWholeImageRewriteTheLoadAndRedraw) {
    FormSub *form = openWide();
    // The item prefix up to the image window, with the trailing comma that precedes it.
    const QString head = QStringLiteral("File Open Image\t") + wide_ + u',' + u',' + table_ + u',';
    // A fresh load has no image window, so the item is the prefix without its last comma.
    EXPECT_EQ(item(form), head.chopped(1));

    // Columns 40 to 80 of rows 0 to 5: 10 of the 41 columns are red.
    run(form, QStringLiteral("View Zoom Lat/Long"), QStringLiteral("10,60,5,100"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(item(form), head + QStringLiteral("40,0,80,5"));
    EXPECT_NEAR(redShare(form, 2), 10.0 / 41, 0.01);
    // PreviousZoom now holds the whole image, 0,0 to 99,9.
    EXPECT_EQ(form->zoomState().PreviousZoom, (std::array<qint16, 4>{0, 0, 99, 9}));

    // The window is 40 wide, so the pan moves it 30 left: 40..80 becomes 10..50, with 40 of 41
    // columns red.
    run(form, QStringLiteral("View Pan Left"));
    EXPECT_EQ(item(form), head + QStringLiteral("10,0,50,5"));
    EXPECT_NEAR(redShare(form, 2), 40.0 / 41, 0.01);

    // Zoom Previous swaps the current and previous windows, so repeating it toggles between the
    // two.
    run(form, QStringLiteral("View Zoom Previous"));
    EXPECT_EQ(item(form), head + QStringLiteral("40,0,80,5"));
    run(form, QStringLiteral("View Zoom Previous"));
    EXPECT_EQ(item(form), head + QStringLiteral("10,0,50,5"));

    run(form, QStringLiteral("View Zoom Image"));
    // The whole image is written as 0,0,0,0 and shows an even split.
    EXPECT_EQ(item(form), head + QStringLiteral("0,0,0,0"));
    EXPECT_NEAR(redShare(form, 2), 0.5, 0.01);
    EXPECT_EQ(form->commandList().ListFunctions.size(), 1)
        << qPrintable(form->commandList().ListFunctions.join(u'|'));  // zooms are not kept

    // This zoom is refused with message 8669, and the item keeps its last window.
    run(form, QStringLiteral("View Zoom Lat/Long"), QStringLiteral("9,30,9,40"));
    EXPECT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list.value(0).text.contains(GetText(8669)));
    EXPECT_EQ(item(form), head + QStringLiteral("0,0,0,0"));
}

TEST_F(Zooming, PanPastTheSixteenBitRangeAndPanOfAMapAreRefused) {
    FormSub *form = openWide();
    // The window is 32000 wide, so a left pan would move it 24000 to -54000, past the 16-bit
    // range.
    form->zoom().ZoomRedraw(-30000, 0, 2000, 5, false);
    const QStringList before = form->commandList().ListFunctions;
    run(form, QStringLiteral("View Pan Left"));
    // The refused pan leaves the list untouched and is reported under FormSub.PanImage.
    EXPECT_EQ(form->commandList().ListFunctions, before) << qPrintable(form->commandList().ListFunctions.join(u'|'));
    ASSERT_EQ(shown_.list.size(), 1);
    EXPECT_TRUE(shown_.list.value(0).text.contains(QStringLiteral("FormSub.PanImage")));

    FormSub *map = newWindow();
    run(map, QStringLiteral("File New Map"), QStringLiteral("0,0,10,10"));
    // Panning a map window is refused with message 8662.
    run(map, QStringLiteral("View Pan Up"));
    ASSERT_EQ(shown_.list.size(), 2);
    EXPECT_TRUE(shown_.list.value(1).text.contains(GetText(8662)));
}

// With DistributeViewAction on, a zoom in one image window is copied to the other image window.
// The bitmap and text windows are skipped. With it off, nothing spreads.
TEST_F(Zooming, ZoomSpreadsToLikeImageWindowsPastOthers) {
    ListingHost host;
    Preferences.DistributeViewAction = QStringLiteral("Y");
    // Image files report fixed geometry, while other files report none. The guard restores the
    // reader afterwards.
    const auto reader = imageGeometryReader.replace([](const QString &file) -> std::optional<ImageGeometry> {
        if (!file.endsWith(QLatin1String(".img"))) return std::nullopt;  // the bitmap's header does not load
        return ImageGeometry{3, 10, 100};
    });
    FormSub *first = openWide(&host);
    FormSub *bitmap = newWindow();
    bitmap->setSubWinType(QStringLiteral("Bitmap"));
    bitmap->commandList().ListFunctions = {QStringLiteral("File Open Bitmap\tpicture.bmp,0,0,0,0,0,0,0,0")};
    FormSub *text = newWindow();
    text->setSubWinType(QStringLiteral("Text"));
    FormSub *second = openWide(&host);
    // The host lists the windows with the unlike ones in between, so the spread must skip them.
    host.windows = {first, bitmap, text, second};

    run(first, QStringLiteral("View Zoom Lat/Long"), QStringLiteral("10,60,5,100"));
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    // The second image window takes the same 40,0,80,5 window and draws it.
    EXPECT_TRUE(item(second).endsWith(QLatin1String(",40,0,80,5"))) << qPrintable(item(second));
    EXPECT_NEAR(redShare(second, 2), 10.0 / 41, 0.01);
    EXPECT_EQ(bitmap->commandList().ListFunctions.value(0),
              QStringLiteral("File Open Bitmap\tpicture.bmp,0,0,0,0,0,0,0,0"));

    // With the preference off, the zoom to the whole image stays in first, and second keeps its
    // window.
    Preferences.DistributeViewAction = QStringLiteral("N");
    run(first, QStringLiteral("View Zoom Image"));
    EXPECT_TRUE(item(first).endsWith(QLatin1String(",0,0,0,0")));
    EXPECT_TRUE(item(second).endsWith(QLatin1String(",40,0,80,5")));
}

// ---------------------------------------------------------------------------
// Data maps

TEST_F(DataMaps, DefaultClassesPaintTheSquaresAndLeaveTheMissingOneUnfilled) {
    // With no legend, default classes paint the four squares. The square with no value stays
    // white, and the legend menu is enabled.
    FormSub *form = dataMap(QString());
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(square(form, 0), qRgb(127, 0, 0));
    EXPECT_EQ(square(form, 1), qRgb(192, 127, 0));
    EXPECT_EQ(square(form, 2), qRgb(127, 192, 0));
    EXPECT_EQ(square(form, 3), qRgb(0, 127, 0));
    EXPECT_EQ(square(form, 4), kWhite);
    EXPECT_TRUE(form->legendLayout().EnableLegendMenu);
}

TEST_F(DataMaps, ALegendFileClassifiesAndTheMissingEntryPaintsTheEmptyCell) {
    // A legend file with four categories and a colour scheme sets the square colours.
    const QString legend = writeFile(QStringLiteral("four.leg"), "Type=1\r\nNrOfCategories=4\r\nColorScheme=3\r\n");
    FormSub *form = dataMap(legend);
    EXPECT_TRUE(shown_.list.isEmpty()) << qPrintable(shown_.list.value(0).text);
    EXPECT_EQ(square(form, 0), qRgb(127, 0, 0));
    EXPECT_EQ(square(form, 1), qRgb(212, 171, 0));
    EXPECT_EQ(square(form, 2), qRgb(255, 255, 0));
    EXPECT_EQ(square(form, 3), qRgb(84, 170, 0));
    EXPECT_EQ(square(form, 4), qRgb(255, 255, 255));

    // A logarithmic legend over a range it cannot take paints nothing.
    const QString log = writeFile(QStringLiteral("log.leg"), "Type=5\r\nDataMin=-1\r\n");
    FormSub *unpainted = dataMap(log);
    EXPECT_EQ(square(unpainted, 1), kWhite);
    // The legend that cannot be used leaves the square white and shows a message.
    EXPECT_FALSE(shown_.list.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
