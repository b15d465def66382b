// Display windows and projects through the whole program, offscreen: batch
// files played by the main window open bitmaps, images, maps and projects,
// zoom them by latitude and longitude or by feature, and label maps; the
// windows, their command lists, their pictures and the reports are checked.
#include "batch_bench.h"
#include "program_wiring.h"

#include "commands/form_opts.h"
#include "core/language.h"
#include "core/program_libraries.h"
#include "display/form_sub.h"
#include "display/palette16.h"
#include "orb_image.h"
#include "projects/form_header.h"
#include "projects/form_project.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include "qt_print.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

constexpr qint16 kTextHalted = 8598;  // "Batch file execution halted"

class PlayedWindows : public BatchBench {
protected:
    void SetUp() override {
        BatchBench::SetUp();
        directory = QDir::currentPath();
        replaced.replace(splashBox, [](FormMain &) {});
        const QString libraries = QFileInfo(QStringLiteral(MVP5_PATH)).absolutePath();
        form = std::make_unique<FormMain>(libraries + "/veldra51", libraries, QString());
        replaced.replace(batchMenuOpened, *batchMenuOpened);
        ConnectKeepingTestSinks(links, *form, replaced);
        form->resize(1000, 800);
        form->show();
        ASSERT_EQ(form->Startup(), FormMain::StartupResult::Running);
    }
    void TearDown() override {
        play(write("exit.cmd", {"File Exit, \"\""}));
        form.reset();
        QDir::setCurrent(directory);
        DisplayLibrary().Release();
        ProcessLibrary().Release();
        BatchBench::TearDown();
    }

    // Plays the lines as one batch file.
    void playLines(const QStringList &lines) { play(write("lines.cmd", lines)); }

    // The reports other than the note that an error halted the batch.
    int errorsBesidesTheHalt() const {
        int count = 0;
        for (const QString &message : messages()) count += !message.startsWith(GetText(kTextHalted));
        return count;
    }

    FormSub *window(qint16 number) const { return form->registry().SubWinList(number); }

    // A user-defined 8-bit geographic image of one class: latitude
    // `top` - row * cell, longitude `left` + column * cell.
    QString writeImage(const QString &name, int width, int height, double top, double left, double cell) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(orbImageBytes(geographicImageHeader(width, height, cell, top, left), QByteArray(width * height, 5)));
        return file.fileName();
    }

    // Ten squares of one degree side by side, named "Hg1" to "Hg10".
    QString writeSquares(const QString &name) {
        QStringList lines;
        for (int k = 0; k < 10; ++k) {
            lines << QStringLiteral("\"Hg%1\",\"\",5").arg(k + 1);
            for (const auto &[x, y] : {std::pair{k, 0}, {k + 1, 0}, {k + 1, 1}, {k, 1}, {k, 0}})
                lines << QStringLiteral("%1,%2").arg(x).arg(y);
        }
        return write(name, lines);
    }

    // A green bitmap, field.bmp, opened in a window by a played line; its path.
    QString openBitmap() {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString bitmap = path("field.bmp");
        EXPECT_TRUE(picture.save(bitmap, "BMP"));
        playLines({line("File Open Bitmap", bitmap + ", 0, 0, 0, 0")});
        EXPECT_EQ(messages(), QStringList());
        return bitmap;
    }

    ProgramLinks links;
    std::unique_ptr<FormMain> form;
    QString directory;
};

// A georeferenced bitmap zooms to a latitude and longitude box in its own
// pixels.
TEST_F(PlayedWindows, ABitmapZoomsToALatitudeLongitudeBox) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path("pic200.bmp"), "BMP"));
    playLines({line("File Open Bitmap", path("pic200.bmp") + ", 0, 0, 0, 0, 10, 20, 30, 10"),
               line("View Zoom Lat/Long", "18, 15, 12, 25")});
    EXPECT_EQ(messages(), QStringList());
    FormSub *bitmap = window(1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->commandList().ListFunctions.value(0),
              "File Open Bitmap\t" + path("pic200.bmp") + ",50,20,150,80,10,20,30,10");
}

// A corner beyond the 16-bit columns is reported once as an overflow and
// leaves the window as it was.
TEST_F(PlayedWindows, ALatitudeLongitudeBeyondTheSixteenBitRangeIsAnOverflow) {
    writeImage("geo.img", 100, 80, 5, 28, 0.1);
    write("grey.clr", {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t250\t128\t128\t128\tall"});
    playLines({line("File Open Image", path("geo.img") + ",," + path("grey.clr"))});
    FormSub *image = window(1);
    ASSERT_NE(image, nullptr);
    const QStringList opened = image->commandList().ListFunctions;
    playLines({line("View Zoom Lat/Long", "3.0, 29.0, -1.0, 5000")});
    EXPECT_EQ(image->commandList().ListFunctions, opened);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().first(), QStringLiteral("Overflow"));
    EXPECT_EQ(errorsBesidesTheHalt(), 1) << messages().join(u'|').toStdString();

    // Within the range the same image zooms.
    reports().clear();
    playLines({line("View Zoom Lat/Long", "3.0, 29.0, -1.0, 32")});
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(image->commandList().ListFunctions.value(0),
              "File Open Image\t" + path("geo.img") + ",," + path("grey.clr") + ",10,20,40,60");
}

// A map window has nothing to zoom: zooming to a feature or a box redraws
// it without an error box.
TEST_F(PlayedWindows, AMapWindowZoomedByFeatureOrBoxShowsNoErrors) {
    writeSquares("sq10.bna");
    playLines({line("File Open Map", path("sq10.bna") + ",0,1")});
    FormSub *map = window(1);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->SubWinType(), QStringLiteral("Map"));
    const QStringList opened = map->commandList().ListFunctions;
    playLines({line("View Zoom Feature", "Hg3"), line("View Zoom Lat/Long", "0, 2, 1, 4")});
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(map->commandList().ListFunctions, opened);
}

// Labels without a data table: the feature names in the font and colour of
// the command.
TEST_F(PlayedWindows, LabelsWithoutATableTakeTheFontAndColour) {
    writeSquares("sq10.bna");
    const QRgb blue = PaletteColor(9).rgb();
    struct Case {
        const char *name;
        QString font;
        bool blue;
        int minHeight;
        int maxHeight;
    };
    const Case cases[] = {
        {"20-point blue", "DejaVu Sans/20/NoStrikeThru/NoUnderline/NoItalic/NoBold/", true, 15, 40},
        {"8-point blue", "DejaVu Sans/8/NoStrikeThru/NoUnderline/NoItalic/NoBold/", true, 4, 12},
    };
    qint16 number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        playLines({line("File Open Map", path("sq10.bna") + ",0,1"),
                   line("Draw Labels", path("sq10.bna") + ", , , " + c.font + ", 9")});
        EXPECT_EQ(messages(), QStringList());
        FormSub *map = window(number);
        ASSERT_NE(map, nullptr);
        const QImage shown = map->MapBox()->Picture();
        int top = shown.height(), bottom = -1, count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) | 0xFF000000) == (blue | 0xFF000000)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++count;
                }
        EXPECT_EQ(count > 0, c.blue);
        EXPECT_GE(bottom - top + 1, c.minHeight);
        EXPECT_LE(bottom - top + 1, c.maxHeight);
    }
}

// A project named relative to the current folder opens, and its folder
// becomes current.
TEST_F(PlayedWindows, AProjectNamedByARelativePathOpens) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("proj"));
    writeImage("proj/four.img", 4, 3, 10, 20, 1);
    write("proj/two.clr", {"FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND", "0\t250\t255\t0\t0\tall"});
    write("proj/t.prj",
          {"[Parameters]",
           "Image,File Open Image,\"four.img,,two.clr\"",
           "",
           "[Variables]",
           "",
           "[Settings]",
           "[Window1]",
           "Image, Y, "});
    QDir::setCurrent(dir.path());
    playLines({line("File Open Project", "proj/t.prj, 2, 3")});
    EXPECT_EQ(messages(), QStringList());
    FormProject *project = FormProject::Current();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(PrjName, path("proj/t.prj"));
    EXPECT_EQ(QDir::currentPath(), path("proj"));
    ASSERT_EQ(form->registry().SubWinCount, 6);
    EXPECT_EQ(window(1)->commandList().ListFunctions.value(0), QStringLiteral("File Open Image\tfour.img,,two.clr"));
}

// A file that is no project is reported and changes nothing: the open
// project and its windows stay.
TEST_F(PlayedWindows, OpeningAFileThatIsNoProjectKeepsTheOpenWindows) {
    write("a.prj", {"[Parameters]", "", "[Variables]"});
    write("shape.prj",
          {"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
           "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"});
    playLines({line("File Open Project", path("a.prj") + ", 2, 1")});
    FormProject *project = FormProject::Current();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(form->registry().SubWinCount, 2);
    reports().clear();

    for (const QString &other : {path("shape.prj"), path("missing.prj")}) {
        SCOPED_TRACE(other.toStdString());
        playLines({line("File Open Project", other + ", 3, 1")});
        EXPECT_EQ(errorsBesidesTheHalt(), 1) << messages().join(u'|').toStdString();
        EXPECT_EQ(FormProject::Current(), project);
        EXPECT_EQ(project->windowTitle(), QStringLiteral("a"));
        // The open project is still saved under its own name.
        EXPECT_EQ(PrjName, path("a.prj"));
        EXPECT_EQ(form->registry().SubWinCount, 2);
        EXPECT_EQ(project->ProjectWindows().size(), 2);
        reports().clear();
    }
}

// Debugging a recorded header edit: the image-name question shows the
// line's first value alone, and OK opens the header editor on the line's
// values.
TEST_F(PlayedWindows, DebuggingAHeaderEditShowsTheImageNameAndTheLinesValues) {
    // Eight rows, more than the line's seven: the line's header fits the
    // image when the closing editor saves it.
    const QString image = writeImage("h.img", 4, 8, 10, 20, 1);
    const QString recorded = write(
        "edit.cmd",
        {line("Process Header Edit", image + ", rain, 200, 3, 7, 4, 10, 20, 0, 0, 1, 1, 0, 0, 0, 250, 255, 1, 0, 0")});
    QStringList asked;
    replaced.replace(veldra::commands::optionsDialogRunner, [&asked](veldra::commands::OptionsForm &options) {
        asked << options.rows[0].text;
        return true;
    });
    QString height;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *header = qobject_cast<FormHeader *>(QApplication::activeModalWidget());
        if (header == nullptr) return;
        watch.stop();
        height = header->Heightbox->text();
        header->reject();
    });
    watch.start();
    BatchMode = kBatchDebugging;
    BatchRun(recorded);
    EXPECT_EQ(asked, QStringList{image});
    EXPECT_EQ(height, QStringLiteral("7"));
    EXPECT_EQ(errorsBesidesTheHalt(), 0) << messages().join(u'|').toStdString();
}

// The list builder's list of native images played as a film: the images are
// no pictures, so the film stops at its first frame with one report. The
// film window, which never showed a frame, goes with that report, and the
// bitmap name stays the one of the bitmap opened before: File Save Bitmap
// on that window proposes it, not the film's first image.
TEST_F(PlayedWindows, AFilmOfImagesClosesItsEmptyWindowAndLeavesTheBitmapNameAsItWas) {
    const QString first = writeImage("ndvi_01.img", 4, 3, 10, 20, 1);
    const QString second = writeImage("ndvi_02.img", 4, 3, 10, 20, 1);
    const QString list = write("ndvi.lst", {", A", "1, " + first, "2, " + second});
    const QString bitmap = openBitmap();
    ASSERT_EQ(BmpName, bitmap);
    playLines({line("File Open Film", list)});
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(5000);
    while (reports().empty() && deadline.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The closed window goes at the next turns of the event loop.
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
    EXPECT_TRUE(messages().first().contains(QStringLiteral("ndvi_01.img")));
    EXPECT_EQ(reports().front().routine, QStringLiteral("FormSub.FilmLoad"));
    QStringList types;
    for (QMdiSubWindow *child : form->mdiArea()->subWindowList())
        if (auto *sub = dynamic_cast<FormSub *>(child)) types << sub->SubWinType();
    EXPECT_EQ(types, QStringList{QStringLiteral("Bitmap")});
    EXPECT_EQ(form->registry().SubWinCount, 1);

    EXPECT_EQ(BmpName, bitmap);
    QString proposed = QStringLiteral("<no dialog>");
    replaced.replace(veldra::commands::optionsDialogRunner, [&](veldra::commands::OptionsForm &options) {
        proposed = options.rows[0].text;
        veldra::commands::pressCancel();
        return false;
    });
    form->mdiArea()->setActiveSubWindow(window(1));
    form->MenuAction(QStringLiteral("MenuFileSaveBitmap"))->trigger();
    EXPECT_EQ(proposed, bitmap);
}

// The question before an existing file is overwritten has No as its default:
// Enter on the real question box keeps the file and the dialog open.
TEST_F(PlayedWindows, EnterOnTheOverwriteQuestionKeepsTheFile) {
    const QString data = writeImage("ndvi_01.img", 4, 3, 10, 20, 1);
    const QByteArray before = read(data);
    const QString bitmap = openBitmap();
    replaced.replace(veldra::commands::optionsDialogRunner, {});  // the real dialog
    replaced.replace(veldra::commands::yesNoAsker, {});           // the real question box
    QString asked;
    QString defaultButton = QStringLiteral("<none>");
    bool stayedOpen = false;
    QTimer answerer;  // answers the question box with a press of Enter
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        answerer.stop();
        asked = box->text();
        if (box->defaultButton() != nullptr) defaultButton = box->defaultButton()->text();
        QWidget *target = QApplication::focusWidget();
        if (target == nullptr || target->window() != box) target = box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    });
    QTimer filler;  // fills in the parameter dialog and presses OK
    filler.setInterval(10);
    QObject::connect(&filler, &QTimer::timeout, [&] {
        auto *dialog = dynamic_cast<veldra::commands::FormOptsWindow *>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        filler.stop();
        dialog->valueBox(0)->setText(data);
        answerer.start();
        dialog->okButton()->click();
        stayedOpen = dialog->isVisible();
        if (stayedOpen) dialog->cancelButton()->click();
    });
    filler.start();
    form->mdiArea()->setActiveSubWindow(window(1));
    form->MenuAction(QStringLiteral("MenuFileSaveBitmap"))->trigger();
    EXPECT_EQ(asked, QStringLiteral("File already exists!  Overwrite?"));
    EXPECT_EQ(defaultButton, QStringLiteral("&No"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(read(data) == before) << "the image was written over";
    EXPECT_EQ(read(bitmap).left(2), QByteArray("BM"));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
