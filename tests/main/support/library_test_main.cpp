// Runs the main window's handler tests without a display and with a settings
// store of their own (XDG_CONFIG_HOME in a temporary directory), with both
// libraries loaded from the build's program directory.
#include "core/language.h"
#include "core/program_libraries.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString error;
    if (!DisplayLibrary().Load(QStringLiteral(PROGRAM_DIRECTORY), &error) ||
        !ProcessLibrary().Load(QStringLiteral(PROGRAM_DIRECTORY), &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
