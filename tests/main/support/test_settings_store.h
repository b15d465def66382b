// The first thing a test program of the main program makes, before its
// application object: the settings go to a store of the program's own
// (XDG_CONFIG_HOME in a temporary folder that goes with this object), and
// windows are drawn offscreen unless the environment names a platform.
#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

class TestSettingsStore {
public:
    TestSettingsStore() {
        if (home_.isValid()) qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestSettingsStore(const TestSettingsStore &) = delete;
    TestSettingsStore &operator=(const TestSettingsStore &) = delete;

    // False when no temporary folder could be made: the program is then to
    // end before anything reads the store.
    bool valid() const { return home_.isValid(); }

private:
    QTemporaryDir home_;
};
