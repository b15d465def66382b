#include "core/running_command.h"

#include "core/command_names.h"
#include "core/language.h"
#include "core/status_panels.h"

#include <QMap>

#include <gtest/gtest.h>

#include <vector>

namespace VELDRA_TEST_FILE {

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
    EXPECT_FALSE(panels.contains(kPanelMessage));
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
            EXPECT_EQ(panels.value(kPanelMessage),
                      QStringLiteral("Busy: wait for Batch Play to finish, or press Stop"));
        }
        EXPECT_EQ(RunningCommandName(), QStringLiteral("Batch Play"));
        EXPECT_FALSE(MayStartCommand());
    }
    EXPECT_FALSE(CommandRunning());
    EXPECT_TRUE(MayStartCommand());
    // A text that names no command (a menu item's caption) is shown as it is.
    const RunningCommand box(QStringLiteral("Image Info"));
    EXPECT_FALSE(MayStartCommand());
    EXPECT_EQ(panels.value(kPanelMessage), QStringLiteral("Busy: wait for Image Info to finish, or press Stop"));
}

// The refusal's text stays on the status line for as long as the command
// runs: what empties the other panels at a window's start or a mouse move
// leaves it, and a wait told meanwhile shows over it and gives it back.
// It goes when the command ends, and a refusal in the next command tells
// of that one.
TEST_F(OneCommandAtATime, TheBusyTextStaysWhileTheCommandRunsAndGoesWhenItEnds) {
    const QString busy = QStringLiteral("Busy: wait for Batch Play to finish, or press Stop");
    {
        const RunningCommand play(QStringLiteral("Batch Play"));
        EXPECT_FALSE(MayStartCommand());
        EXPECT_EQ(panels.value(kPanelMessage), busy);
        {
            const RunningCommand line(QStringLiteral("File Open Map"));
            ClearStatusPanels();
            ClearNotify();
            SetNotify(QStringLiteral("Click the first corner"));
            EXPECT_EQ(panels.value(kPanelMessage), busy);
            SetStatusMessage(StatusMessage::Waiting, QStringLiteral("Waiting for a.img, in use by another command"));
            EXPECT_EQ(panels.value(kPanelMessage), QStringLiteral("Waiting for a.img, in use by another command"));
            SetStatusMessage(StatusMessage::Waiting, QString());
            EXPECT_EQ(panels.value(kPanelMessage), busy);
        }
        // The play's line ended; the play goes on.
        EXPECT_EQ(panels.value(kPanelMessage), busy);
        EXPECT_EQ(StatusMessageText(), busy);
    }
    EXPECT_EQ(panels.value(kPanelMessage), QString());
    EXPECT_EQ(StatusMessageText(), QString());
    // A command during which nothing was refused leaves the line alone.
    panels.remove(kPanelMessage);
    { const RunningCommand box(QStringLiteral("Image Info")); }
    EXPECT_FALSE(panels.contains(kPanelMessage));
}

// The busy text in each language of the interface: the running command's
// name and the Stop of the Batch menu as the user's menus say them.
TEST_F(OneCommandAtATime, TheBusyTextSpeaksTheUsersLanguage) {
    const qint16 offset = LanguageOffset;
    const QList<FunctionNameEntry> english = FunctionNamesEnglish;
    const QList<FunctionNameEntry> translated = FunctionNamesTranslated;
    const struct {
        const char *language;
        const char *running;
        const char *text;
    } cases[] = {
        {"English", "Batch Play", "Busy: wait for Batch Play to finish, or press Stop"},
        {"French", "Batch Play", "Occupé : attendez la fin de Macro Exécuter, ou appuyez sur Arrêter"},
        {"Spanish", "Batch Play", "Ocupado: espere a que termine Ejecutar Comandos, o pulse Detener"},
        {"French", "File Open Map", "Occupé : attendez la fin de Fichier Ouvrir Carte, ou appuyez sur Arrêter"},
        // No command of the tables: as it stands.
        {"Spanish", "Image Info", "Ocupado: espere a que termine Image Info, o pulse Detener"},
    };
    for (const auto &c : cases) {
        SetLanguageOffset(QString::fromLatin1(c.language));
        LoadFunctionNames();
        const QString expected = QString::fromUtf8(c.text);
        EXPECT_EQ(BusyText(QString::fromLatin1(c.running)), expected) << c.language << " " << c.running;
        const RunningCommand running(QString::fromLatin1(c.running));
        EXPECT_FALSE(MayStartCommand());
        EXPECT_EQ(panels.value(kPanelMessage), expected) << c.language;
    }
    LanguageOffset = offset;
    FunctionNamesEnglish = english;
    FunctionNamesTranslated = translated;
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

// A stop lasts as long as the command it was asked of: every target is
// asked once, the mark stays while a command inside it ends (the play reads
// the stop after its line), and once the outermost command has ended the
// mark goes and every target's rest is withdrawn, before what waits for the
// command runs. While no command runs a stop asks nothing.
TEST_F(OneCommandAtATime, AStopLastsUntilTheOutermostCommandEnds) {
    std::vector<QString> events;
    const auto target = [&events](const QString &name) {
        return StopTarget{.ask = [&events, name] { events.push_back(name + " asked"); },
                          .withdraw =
                              [&events, name] {
                                  EXPECT_FALSE(CommandRunning());
                                  EXPECT_FALSE(StopAsked());
                                  events.push_back(name + " withdrawn");
                              }};
    };
    seams.replace(stopTargets, {target(QStringLiteral("display")), target(QStringLiteral("library"))});
    EXPECT_FALSE(StopRunningCommand());
    EXPECT_FALSE(StopAsked());
    EXPECT_TRUE(events.empty());
    {
        const RunningCommand play(QStringLiteral("Batch Play"));
        {
            const RunningCommand line(QStringLiteral("File Open Map"));
            EXPECT_TRUE(StopRunningCommand());
            EXPECT_TRUE(StopAsked());
        }
        EXPECT_TRUE(StopAsked());
        EXPECT_EQ(events, (std::vector<QString>{"display asked", "library asked"}));
        AfterCommands([&] { events.push_back(QStringLiteral("after")); });
    }
    EXPECT_FALSE(StopAsked());
    EXPECT_EQ(
        events,
        (std::vector<QString>{"display asked", "library asked", "display withdrawn", "library withdrawn", "after"}));
    // The next command starts without it.
    const RunningCommand next(QStringLiteral("File Open Map"));
    EXPECT_FALSE(StopAsked());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
