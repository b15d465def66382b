#include "core/running_command.h"

#include "core/status_panels.h"

#include <QMap>

#include <gtest/gtest.h>

#include <vector>

namespace {

class OneCommandAtATime : public ::testing::Test {
protected:
    void SetUp() override {
        seams.replace(statusPanels, {[this](const QString &key, const QString &text) { panels[key] = text; }, {}});
    }
    void TearDown() override { seams.reset(); }

    QMap<QString, QString> panels;
    SeamScope seams;
};

// Nothing runs: the user's command starts, and the status line is left
// alone.
TEST_F(OneCommandAtATime, WithNothingRunningTheUsersCommandStarts) {
    EXPECT_FALSE(CommandRunning());
    EXPECT_TRUE(MayStartCommand());
    EXPECT_TRUE(RunningCommandName().isEmpty());
    EXPECT_FALSE(panels.contains(kPanelNotify));
}

// While a command runs, also inside a command that it runs, the user's
// command is refused and the status line names the outermost one, the one
// the user waits for; once it has ended the next one starts.
TEST_F(OneCommandAtATime, WhileOneRunsTheUsersCommandIsRefusedNamingTheOutermost) {
    {
        const RunningCommand play(QStringLiteral("Batch Play"));
        {
            const RunningCommand line(QStringLiteral("File Open Map"));
            EXPECT_TRUE(CommandRunning());
            EXPECT_FALSE(MayStartCommand());
            EXPECT_EQ(panels.value(kPanelNotify), QStringLiteral("Busy: wait for Batch Play to finish, or press Stop"));
        }
        EXPECT_EQ(RunningCommandName(), QStringLiteral("Batch Play"));
        EXPECT_FALSE(MayStartCommand());
    }
    EXPECT_FALSE(CommandRunning());
    EXPECT_TRUE(MayStartCommand());
    // A text that names no command (a menu item's caption) is shown as it is.
    const RunningCommand box(QStringLiteral("Image Info"));
    EXPECT_FALSE(MayStartCommand());
    EXPECT_EQ(panels.value(kPanelNotify), QStringLiteral("Busy: wait for Image Info to finish, or press Stop"));
}

// What must wait for the running command runs when the outermost one ends,
// in the order asked, and at once when nothing runs.
TEST_F(OneCommandAtATime, WhatWaitsRunsWhenTheOutermostCommandEnds) {
    std::vector<int> ran;
    AfterCommands([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0});
    {
        const RunningCommand outer(QStringLiteral("Batch Play"));
        AfterCommands([&] { ran.push_back(1); });
        {
            const RunningCommand inner(QStringLiteral("File Open Map"));
            AfterCommands([&] {
                // Nothing runs any more when it runs.
                EXPECT_FALSE(CommandRunning());
                ran.push_back(2);
            });
        }
        EXPECT_EQ(ran, std::vector<int>{0});
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
