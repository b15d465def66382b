// Runs the batch language's tests without a display and with a settings
// store of their own: XDG_CONFIG_HOME points into a temporary directory
// before anything reads the store. Reports go to a recorder instead of a box.
#include "report_recorder.h"
#include "shell/command_table.h"

#include "core/command_names.h"
#include "core/language.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 2;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    installReportRecorder();
    // The program's commands: their records name the option sets.
    commandTable.bind(Commands());
    SetLanguageOffset(QStringLiteral("English"));
    LoadFunctionNames();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
