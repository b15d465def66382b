// The main window with its display windows, as the program wires them: the
// command line opens an image window, later windows number on, closing one
// closes the numbers up, and the active window's type drives the toolbar.
#include "commands/command_seams.h"
#include "core/program_libraries.h"
#include "core/status_panels.h"
#include "display_fixture.h"
#include "pixel_colours.h"
#include "program_wiring.h"
#include "shell/form_main.h"
#include "shell/program_links.h"
#include "shell/status_progress.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>

namespace VELDRA_TEST_FILE {

namespace {

class ProgramWindow : public DisplayFixture {
protected:
    void TearDown() override {
        // The libraries stay loaded for the tests that follow.
        QString error;
        if (!DisplayLibrary().IsLoaded()) DisplayLibrary().Load(QStringLiteral(VELDRA_BIN_DIR), &error);
    }

    static void openWith(FormMain &form, const QString &name, const QString &parameters) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form.OpenSub(CommandCallOf(name, parameters));
        QCoreApplication::processEvents();
    }

    static bool zoomEnabled(FormMain &form) { return form.ToolButtonAction(QStringLiteral("ZoomIn"))->isEnabled(); }

    ShownMessages shown_;
};

}  // namespace

TEST_F(ProgramWindow, CommandLineOpensOneImageWindowAndTheRegistryNumbersThem) {
    ProgramLinks links;
    const QString bin = QStringLiteral(VELDRA_BIN_DIR);
    const QString commandLine =
        QStringLiteral("File Open Image, \"") + image_ + QStringLiteral(", , ") + table_ + QStringLiteral("\"");
    FormMain form(bin + QStringLiteral("/veldra51"), bin, commandLine);
    ConnectKeepingTestSinks(links, form, seams_);
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    QCoreApplication::processEvents();
    for (const Shown &m : std::as_const(shown_.list)) ADD_FAILURE() << qPrintable(m.text);

    SubWinRegistry &registry = form.registry();
    ASSERT_EQ(registry.SubWinCount, 1);
    FormSub *first = registry.SubWinList(1);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("1 - four"));
    ASSERT_EQ(first->commandList().ListFunctions.size(), 1);
    EXPECT_TRUE(first->commandList().ListFunctions[0].startsWith(QStringLiteral("File Open Image\t") + image_));
    EXPECT_EQ(first->MapBox()->grab().toImage().pixel(2, 2) | 0xFF000000, kRed);
    // The status bar is repainted after the engine drew: its progress bar is gone.
    EXPECT_FALSE(form.ProgressPanel()->hasProgress());
    EXPECT_EQ(form.getWindowCurrent(), 1);
    EXPECT_TRUE(zoomEnabled(form));

    openWith(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
    openWith(form, QStringLiteral("File New Text"), QString());
    ASSERT_EQ(registry.SubWinCount, 3);
    FormSub *second = registry.SubWinList(2);
    FormSub *text = registry.SubWinList(3);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("2 - four"));
    EXPECT_EQ(text->SubWinType(), QStringLiteral("Text"));
    EXPECT_FALSE(zoomEnabled(form));  // the text window is active

    first->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(registry.SubWinCount, 2);
    EXPECT_EQ(registry.SubWinList(1), second);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("1 - four"));
    EXPECT_EQ(text->windowTitle(), QStringLiteral("2 - ") + GetText(4965));
    // The Window menu lists them by their captions, whose numbers are the
    // access keys: no second number in front.
    QMenu *windowMenu = form.MenuAction(QStringLiteral("MenuWindow"))->menu();
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    QStringList listed;
    for (const QAction *action : windowMenu->actions())
        if (action->text().size() > 1 && action->text().at(0) == u'&' && action->text().at(1).isDigit())
            listed << action->text();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 - four"), QStringLiteral("&2 - ") + GetText(4965)}));

    form.mdiArea()->setActiveSubWindow(second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(zoomEnabled(form));
    EXPECT_EQ(form.getWindowCurrent(), 1);
    form.mdiArea()->setActiveSubWindow(text);
    QCoreApplication::processEvents();
    EXPECT_FALSE(zoomEnabled(form));
    EXPECT_TRUE(shown_.list.isEmpty());
}

TEST_F(ProgramWindow, ShippedColourTablesShowEveryClassInItsColour) {
    // A 16 x 16 image holding each class 0 to 255 once, row by row, opened
    // from the command line with each table installed beside the program.
    std::vector<uint8_t> classes(256);
    for (int k = 0; k < 256; ++k) classes[std::size_t(k)] = uint8_t(k);
    const QString image = writeImage(QStringLiteral("ramp.img"), classes, 16, 16);
    const QString bin = QStringLiteral(VELDRA_BIN_DIR);
    for (const char *name : {"grey.clr", "ndvi.clr"}) {
        SCOPED_TRACE(name);
        const QString table = bin + QStringLiteral("/colour-tables/") + QString::fromLatin1(name);
        // The expected colours, read from the file as its format says:
        // a header line, then From, To, Red, Green, Blue and the legend.
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        std::vector<QRgb> expected(256, 0);
        int classLines = 0;
        for (qsizetype k = 1; k < lines.size(); ++k) {
            const QList<QByteArray> fields = lines[k].trimmed().split('\t');
            if (fields.size() < 5) continue;
            ++classLines;
            EXPECT_EQ(fields[0], fields[1]);
            expected[std::size_t(fields[0].toInt())] = qRgb(fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
        }
        EXPECT_EQ(classLines, 256);

        ProgramLinks links;
        const QString commandLine =
            QStringLiteral("File Open Image, \"") + image + QStringLiteral(", , ") + table + QStringLiteral("\"");
        FormMain form(bin + QStringLiteral("/veldra51"), bin, commandLine);
        ConnectKeepingTestSinks(links, form, seams_);
        ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
        QCoreApplication::processEvents();
        for (const Shown &m : std::as_const(shown_.list)) ADD_FAILURE() << qPrintable(m.text);
        ASSERT_EQ(form.registry().SubWinCount, 1);
        FormSub *window = form.registry().SubWinList(1);
        const QImage picture = window->MapBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The image fills a rectangle at the top left; white lies beyond it
        // (neither table gives white to the classes of its first row or
        // first column).
        const QRgb white = qRgb(255, 255, 255);
        int width = 0;
        while (width < picture.width() && picture.pixel(width, 0) != white) ++width;
        int height = 0;
        while (height < picture.height() && picture.pixel(0, height) != white) ++height;
        ASSERT_GE(width, 32);
        ASSERT_GE(height, 32);
        int wrong = 0;
        for (int k = 0; k < 256; ++k) {
            const int x = int((k % 16 + 0.5) * width / 16);
            const int y = int((k / 16 + 0.5) * height / 16);
            if (picture.pixel(x, y) == expected[std::size_t(k)]) continue;
            if (++wrong <= 5) ADD_FAILURE() << "class " << k << " shows " << std::hex << picture.pixel(x, y);
        }
        EXPECT_EQ(wrong, 0);
        form.close();
    }
}

TEST_F(ProgramWindow, AFailedOpenLeavesNoEmptyWindowBehind) {
    const struct {
        const char *what;
        QString image;
        const char *told;
    } cases[] = {
        {"not an image", writeFile(QStringLiteral("words.img"), "these are words, not pixels\r\n"), nullptr},
        {"missing", path(QStringLiteral("gone.img")), "gone.img"},
        {"a folder", dir_.path(), " is a folder, not a file"},
    };
    ProgramLinks links;
    const QString bin = QStringLiteral(VELDRA_BIN_DIR);
    FormMain form(bin + QStringLiteral("/veldra51"), bin, QStringLiteral("x"));
    ConnectKeepingTestSinks(links, form, seams_);
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    openWith(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
    ASSERT_EQ(form.registry().SubWinCount, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shown_.list.clear();
        openWith(form, QStringLiteral("File Open Image"), c.image + QStringLiteral(",,") + table_);
        ASSERT_FALSE(shown_.list.isEmpty());
        if (c.told) {
            EXPECT_TRUE(shown_.list[0].text.contains(QString::fromLatin1(c.told))) << qPrintable(shown_.list[0].text);
        }
        // The failed window is gone; the one before is still there.
        EXPECT_EQ(form.registry().SubWinCount, 1);
        EXPECT_EQ(form.mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(form.registry().SubWinList(1)->windowTitle(), QStringLiteral("1 - four"));
    }
    // The next window takes the next number.
    openWith(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
    ASSERT_EQ(form.registry().SubWinCount, 2);
    EXPECT_EQ(form.registry().SubWinList(2)->windowTitle(), QStringLiteral("2 - four"));
}

TEST_F(ProgramWindow, WhileABatchRecordsItsPanelStaysAndEachChangeOfWindowIsOneLine) {
    ProgramLinks links;
    const QString bin = QStringLiteral(VELDRA_BIN_DIR);
    FormMain form(bin + QStringLiteral("/veldra51"), bin, QStringLiteral("x"));
    ConnectKeepingTestSinks(links, form, seams_);
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    // The lines the batch runtime would record, in its place.
    QStringList lines;
    seams_.replace(veldra::commands::batchCommandRecorder,
                   [&](const QString &name, int count, const veldra::commands::ParamSlots &values) {
                       QString line = name;
                       for (int k = 0; k < count; ++k)
                           line += QLatin1Char(' ') + veldra::commands::paramText(values[std::size_t(k)]);
                       lines << line;
                   });
    form.show();
    QCoreApplication::processEvents();
    BatchMode = kBatchRecording;
    statusPanels->setText(kPanelBatch, QStringLiteral("Recording"));
    statusPanels->setVisible(kPanelBatch, true);
    QLabel *panel = form.StatusPanel(kPanelBatch);
    ASSERT_NE(panel, nullptr);
    auto panelShown = [&] { return !panel->isHidden() && panel->text() == QStringLiteral("Recording"); };

    openWith(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
    EXPECT_TRUE(panelShown()) << "after an image open";
    openWith(form, QStringLiteral("File Open Image"), image_ + QStringLiteral(",,") + table_);
    form.windowMenu().MenuWindowTileHorizontally_Click(
        CommandCallOf(QStringLiteral("Window Tile Horizontally"), QString()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(panelShown()) << "after Window Tile";
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.mdiArea()->viewport(), &move);
    EXPECT_TRUE(panelShown()) << "after a mouse move over the empty area";

    // Opening records nothing here (the command's own line comes from its
    // dialog); window 1 made active is one line, and its activation again
    // after every window lost it (a dialog over the main window) is none.
    lines.clear();
    FormSub *first = form.registry().SubWinList(1);
    form.mdiArea()->setActiveSubWindow(first);
    QCoreApplication::processEvents();
    form.mdiArea()->setActiveSubWindow(nullptr);
    QCoreApplication::processEvents();
    form.mdiArea()->setActiveSubWindow(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(lines, QStringList{QStringLiteral("Window Select 1")});
    form.mdiArea()->setActiveSubWindow(form.registry().SubWinList(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Window Select 1"), QStringLiteral("Window Select 2")}));
    EXPECT_TRUE(panelShown());
    BatchMode = kBatchIdle;
    form.close();
}

}  // namespace VELDRA_TEST_FILE
