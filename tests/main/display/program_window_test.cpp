// The main window with its display windows, as the program wires them: the
// command line opens an image window, later windows number on, closing one
// closes the numbers up, and the active window's type drives the toolbar.
#include "core/program_libraries.h"
#include "display_fixture.h"
#include "shell/form_main.h"
#include "shell/program_links.h"
#include "shell/status_progress.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>

namespace {

constexpr QRgb kRed = 0xFFFF0000;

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
        form.OpenSub();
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
    FormMain form(bin + QStringLiteral("/veldra51"), bin, commandLine, links.Seams());
    links.Connect(form);
    ASSERT_EQ(form.Startup(), FormMain::StartupResult::Running);
    QCoreApplication::processEvents();
    for (const Shown &m : std::as_const(shown_.list)) ADD_FAILURE() << qPrintable(m.text);

    SubWinRegistry &registry = form.registry();
    ASSERT_EQ(registry.SubWinCount, 1);
    FormSub *first = registry.SubWinList(1);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("1 - four"));
    ASSERT_EQ(first->ListFunctions.size(), 1);
    EXPECT_TRUE(first->ListFunctions[0].startsWith(QStringLiteral("File Open Image\t") + image_));
    EXPECT_EQ(first->MapBox->grab().toImage().pixel(2, 2) | 0xFF000000, kRed);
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
    EXPECT_EQ(text->SubWinType, QStringLiteral("Text"));
    EXPECT_FALSE(zoomEnabled(form));  // the text window is active

    first->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(registry.SubWinCount, 2);
    EXPECT_EQ(registry.SubWinList(1), second);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("1 - four"));
    EXPECT_EQ(text->windowTitle(), QStringLiteral("2 - ") + GetText(4965));

    form.mdiArea()->setActiveSubWindow(second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(zoomEnabled(form));
    EXPECT_EQ(form.getWindowCurrent(), 1);
    form.mdiArea()->setActiveSubWindow(text);
    QCoreApplication::processEvents();
    EXPECT_FALSE(zoomEnabled(form));
    EXPECT_TRUE(shown_.list.isEmpty());
}
