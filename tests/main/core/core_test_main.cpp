// Runs the core tests without a display and with a settings store of their
// own: XDG_CONFIG_HOME points into a temporary directory before anything
// reads the store.
#include "test_settings_store.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    const TestSettingsStore settings;
    if (!settings.valid()) return 2;
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
