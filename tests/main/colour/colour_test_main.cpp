// Runs the colour-table editor's tests offscreen, with a settings store of
// their own, the parameter variables at their defaults and the error
// reports recorded instead of shown.
#include "core/parameters.h"
#include "core/preferences.h"
#include "report_recorder.h"
#include "test_settings_store.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    const TestSettingsStore settings;
    if (!settings.valid()) return 2;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veldra51"));
    QApplication::setOrganizationName(QStringLiteral("veldra51"));
    installReportRecorder();
    InitParameters();
    InitPreferences(Preferences);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
