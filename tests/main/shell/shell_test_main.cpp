// Runs the main-window tests without a display and with a settings store of
// their own: XDG_CONFIG_HOME points into a temporary directory before
// anything reads the store.
#include "shell/command_table.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veldra51"));
    QApplication::setOrganizationName(QStringLiteral("veldra51"));
    commandTable.bind(Commands());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
