// Runs the main window's handler tests without a display and with a settings
// store of their own (XDG_CONFIG_HOME in a temporary directory), with both
// libraries loaded from the build's program directory.
#include "core/language.h"
#include "core/program_libraries.h"
#include "test_settings_store.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    const TestSettingsStore settings;
    if (!settings.valid()) return 2;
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
