/*
 * Checks the startup helpers through the values they return: the caption built from the program
 * file's date, how a command line splits into a function and its parameters, when the splash shows
 * and libraries may be released, where the main window goes on the screen, and which settings keys
 * save its place. The helpers take plain values, so no window is built; only the caption test
 * touches the file system, with a path in a temporary folder that is never created. The
 * unknown-command test sets LanguageOffset to 0 first so that its message is the English one.
 */
#include "shell/startup.h"
#include "core/language.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The date's year, month and day become two digits each, so 17 May 2003 gives 030517; an empty
// date, or a path to no file, gives the "from compiler" caption instead.
TEST(Startup, VersionCaptionFromTheProgramFileDate) {
    EXPECT_EQ(VersionCaption(std::optional<QDateTime>(QDateTime(QDate(2003, 5, 17), QTime(10, 0)))),
              QStringLiteral("veldra51 - Version 030517"));
    EXPECT_EQ(VersionCaption(std::optional<QDateTime>()), QStringLiteral("veldra51 - from compiler"));
    QTemporaryDir dir;
    EXPECT_EQ(VersionCaption(dir.filePath(QStringLiteral("missing"))), QStringLiteral("veldra51 - from compiler"));
    EXPECT_TRUE(VersionCaption(QStringLiteral(MVP5_PATH)).startsWith(QStringLiteral("veldra51 - Version ")));
}

// In these cases a line runs only when a comma follows a non-empty function name; blanks around
// both parts go, and the parameters lose a single outer quote at each end that has one.
TEST(Startup, SplitCommandLine) {
    const struct {
        const char *line;
        bool runs;
        const char *function;
        const char *parameters;
    } cases[] = {
        {"File Open Image, \"rain.img, , clr.clr\"", true, "File Open Image", "rain.img, , clr.clr"},
        {"  View Zoom In ,  \"a\"  ", true, "View Zoom In", "a"},
        {"File Open Text, \"a \"quoted\" b\"", true, "File Open Text", "a \"quoted\" b"},  // inner quotes stay
        {"File Open Text,\"only leading", true, "File Open Text", "only leading"},
        {"File Open Text,", true, "File Open Text", ""},
        {",File Open Image", false, "", ""},  // begins with the comma
        {"File Open Image", false, "", ""},   // no comma at all
        {"compiling", false, "", ""},
    };
    for (const auto &c : cases) {
        const auto command = SplitCommandLine(QString::fromLatin1(c.line));
        ASSERT_EQ(command.has_value(), c.runs) << c.line;
        if (!command) continue;
        EXPECT_EQ(command->function, QString::fromLatin1(c.function)) << c.line;
        EXPECT_EQ(command->parameters, QString::fromLatin1(c.parameters)) << c.line;
    }
}

TEST(Startup, UnknownCommandMessageHoldsTheWholeLine) {
    LanguageOffset = 0;
    EXPECT_EQ(CommandLineUnknownMessage(QStringLiteral("Fly Away, \"x\"")),
              QStringLiteral("Unable to execute command-line function\r\nFly Away, \"x\""));
}

// In these cases the splash shows when the preference starts with Y or y and the line is empty or
// exactly "compiling"; "Compiling", or a line that runs nothing, hides it.
TEST(Startup, SplashAndLibraryRelease) {
    const struct {
        const char *line;
        const char *preference;
        bool splash;
    } cases[] = {
        {"", "Y", true},
        {"", "yes", true},
        {"compiling", "Y", true},
        {"", "N", false},
        {"", "", false},
        {"x", "Y", false},
        {"Compiling", "Y", false},
        {",File", "Y", false},  // a command line that runs nothing still suppresses the splash
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShowSplashAtStartup(QString::fromLatin1(c.line), QString::fromLatin1(c.preference)), c.splash)
            << c.line << " / " << c.preference;
    // Only the exact lowercase "compiling" holds the libraries back; its uppercase form does not.
    EXPECT_FALSE(MayReleaseLibraries(QStringLiteral("compiling")));
    EXPECT_TRUE(MayReleaseLibraries(QString()));
    EXPECT_TRUE(MayReleaseLibraries(QStringLiteral("COMPILING")));
}

TEST(Startup, PlaceStaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(PlaceOnScreen(QRect(20, 0, 600, 420), screen), QRect(20, 0, 600, 420));
    // A place that still overlaps the screen stays where it is; one wholly off it moves to the
    // top-left corner and keeps its size.
    EXPECT_EQ(PlaceOnScreen(QRect(-500, 10, 600, 420), screen), QRect(-500, 10, 600, 420));  // partly visible
    EXPECT_EQ(PlaceOnScreen(QRect(3000, 900, 600, 420), screen), QRect(0, 0, 600, 420));
}

TEST(Startup, PlaceKeysByWindowState) {
    const QRect place(30, 40, 800, 600);
    using Keys = QList<QPair<QString, QString>>;
    EXPECT_EQ(PlaceKeysToSave(MainWindowState::Maximized, place), (Keys{{"MainWinMaximize", "Y"}}));
    // A minimized window saves no keys at all, and a maximized one saves the flag alone, without
    // its size or place.
    EXPECT_EQ(PlaceKeysToSave(MainWindowState::Minimized, place), Keys{});
    EXPECT_EQ(PlaceKeysToSave(MainWindowState::Normal, place),
              (Keys{{"MainWinMaximize", "N"},
                    {"MainWinWidth", "800"},
                    {"MainWinHeight", "600"},
                    {"MainWinTop", "40"},
                    {"MainWinLeft", "30"}}));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
