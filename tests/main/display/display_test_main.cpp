// Runs the display-window tests offscreen, with a settings store of their
// own, the parameter variables and preferences at their defaults, and the
// display engine loaded from the build directory as the program loads it.
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "shell/command_table.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veldra51"));
    QApplication::setOrganizationName(QStringLiteral("veldra51"));
    InitParameters();
    InitPreferences(Preferences);
    commandTable.bind(Commands());
    QString error;
    if (!DisplayLibrary().Load(QStringLiteral(VELDRA_BIN_DIR), &error)) {
        fprintf(stderr, "libmvd5.so: %s\n", qPrintable(error));
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
