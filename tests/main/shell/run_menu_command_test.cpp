// The dispatcher: the command that a batch line, the command line or a
// request names, found through its record and run on the main window.
#include "commands/command_record.h"
#include "core/language.h"
#include "handler_bench.h"
#include "menu_row_lookup.h"
#include "shell/menu_handlers.h"
#include "shell/menu_table.h"
#include "shell/toolbar_table.h"

#include <QSet>

bool HandlerBench::RunMenuCommandOn(const QString &name, const CommandCall &played) {
    return form->RunMenuCommand(name, played);
}

namespace {

class Dispatcher : public HandlerBench {};

// The menu item or procedure whose handler a name runs: "" for a name that
// is known and does nothing, "?" for a name the dispatcher does not know.
QString handlerOf(const QString &name) {
    const CommandRecord *command = DispatchCommand(name);
    if (command == nullptr) return QStringLiteral("?");
    if (command->line == Ignore) return QString();
    return QString::fromLatin1(command->control);
}

}  // namespace

// Every name a line may carry is one name, runs the handler of its menu
// item when its command is built, and answers "not yet implemented" else.
TEST_F(Dispatcher, EveryNameFindsItsHandlerOrWaitsForItsPart) {
    QSet<QString> names;
    for (const CommandRecord &command : *commandTable) {
        if (!command.dispatched) continue;
        for (const char *name : {command.name, command.alias}) {
            if (name == nullptr) continue;
            const QString upper = QString::fromLatin1(name).toUpper();
            EXPECT_FALSE(names.contains(upper)) << name << " twice";
            names.insert(upper);
            EXPECT_EQ(DispatchCommand(QString::fromLatin1(name)), &command) << name;
        }
        ASSERT_NE(command.control, nullptr) << command.name;
        const QString control = QString::fromLatin1(command.control);
        if (command.line != nullptr) continue;
        EXPECT_EQ(form->HasMenuHandler(control), command.built == Built::Yes && command.run != nullptr) << command.name;
        // A menu item's handler carries the item's control name.
        if (control.startsWith(QLatin1String("Menu")) || control.startsWith(QLatin1String("menu"))) {
            EXPECT_NE(menuRowNamed(command.control), nullptr) << command.control;
        }
    }
    for (const CommandRecord &command : *commandTable)
        if (command.built == Built::NotYet && command.control != nullptr) {
            EXPECT_FALSE(form->HasMenuHandler(QString::fromLatin1(command.control))) << command.control;
        }
}

TEST_F(Dispatcher, NamesAreUpperCasedButNotTrimmed) {
    for (const char *name : {"file open image", "File Open Image", "FILE OPEN IMAGE"})
        EXPECT_EQ(handlerOf(name), "MenuFileOpenImage") << name;
    for (const char *name : {" File Open Image",
                             "File Open Image ",
                             "",
                             "Batch Variable List",
                             "Batch For Each",
                             "Process Images",
                             "FILEOPENIMAGE"}) {
        SaveParametersPressed = true;
        EXPECT_EQ(handlerOf(name), "?") << name;
        EXPECT_FALSE(form->RunMenuCommand(name)) << name;
        EXPECT_FALSE(SaveParametersPressed) << name;
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(dialogs, 0);
}

TEST_F(Dispatcher, NamesWithActionsOfTheirOwn) {
    struct Case {
        const char *name;
        const char *handler;  // "" : known, nothing runs
    };
    const Case cases[] = {
        {"BATCH IF END", ""},
        {"PROCESS EXPORT SURFER BLANK", "MenuProcessExportSurferBlank"},
        {"PROCESS EXPORT SURFER GRID", "MenuProcessExportSurferGrid"},
        {"FILE OPEN ARCVIEW SHAPE", "MenuFileOpenArcView"},
        {"DRAW LEGEND PERCENTILES", "MenuDrawLegendPercentages"},
        {"WINDOW ARRANGE ICONS", "MenuWindowArrange"},
        {"OPTIONS DISPLAY", "OptionsDisplay"},
        {"PROCESS TORVA AUTOMATIC A", "ProcessTorvaAutomaticA"},
        {"CHECK MEMORY", "CheckMemory"},
        {"HELP ABOUT...", "MenuHelpAbout"},
        // Names that recording writes.
        {"Window Arrange", "MenuWindowArrange"},
        {"View Zoom Image", "MenuViewZoomImage"},
        {"Process Import ArcView Shape", "MenuProcessImportArcViewShape"},
        {"Process Export ArcView Shape", "MenuProcessExportArcViewShape"},
    };
    for (const Case &c : cases) EXPECT_EQ(handlerOf(c.name), c.handler) << c.name;
    // "Batch Close" in a line ends the played file; the menu item Stop is the
    // same command with an action of its own.
    const CommandRecord *close = DispatchCommand(QStringLiteral("BATCH CLOSE"));
    ASSERT_NE(close, nullptr);
    EXPECT_NE(close->line, nullptr);
    EXPECT_STREQ(close->control, "MenuBatchClose");
}

TEST_F(Dispatcher, ParentMenuNamesChangeOnlyStates) {
    EXPECT_TRUE(dispatch("FILE"));
    EXPECT_FALSE(form->MenuAction("MenuFileClose")->isEnabled());
    EXPECT_FALSE(form->MenuAction("MenuFileSaveProject")->isEnabled());
    for (const char *name : {"DRAW LEGEND", "PROCESS STATS", "EDIT", "VIEW", "DRAW", "WINDOW"})
        EXPECT_TRUE(dispatch(name));
    EXPECT_FALSE(form->MenuAction("MenuEditUndo")->isEnabled());
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(dialogs, 0);
}

// Every toolbar button and processing-toolbar entry runs a menu item whose
// handler is registered, or one whose command is not built yet.
TEST_F(Dispatcher, ToolbarsMapToTheMenuHandlers) {
    auto known = [this](const char *item) {
        const QString name = QString::fromLatin1(item);
        const CommandRecord *command = FindCommandByControl(name);
        return command != nullptr && (form->HasMenuHandler(name) || command->built == Built::NotYet);
    };
    for (const MainToolButtonDef &button : MainToolButtons())
        if (*button.menuItem != '\0') {
            EXPECT_TRUE(known(button.menuItem)) << button.key << " " << button.menuItem;
        }
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items) {
            EXPECT_TRUE(known(item.menuItem)) << item.key << " " << item.menuItem;
        }
}
