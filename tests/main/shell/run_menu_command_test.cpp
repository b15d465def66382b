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

// Every name a line may carry, its second name too, in any letter case,
// runs its own record: the action a line has of its own where the record
// has one (nothing for a name that is only known), else its menu item's or
// procedure's handler. A record whose line acts apart is still a command of
// its menu item, which keeps its own action.
TEST_F(Dispatcher, NamesRunTheirOwnRecordInAnyLetterCase) {
    int apart = 0;
    for (const CommandRecord &command : *commandTable) {
        if (!command.dispatched) continue;
        const QString expected = command.line == Ignore ? QString() : QString::fromLatin1(command.control);
        for (const char *name : {command.name, command.alias}) {
            if (name == nullptr) continue;
            const QString text = QString::fromLatin1(name);
            for (const QString &written : {text, text.toUpper(), text.toLower()}) {
                EXPECT_EQ(DispatchCommand(written), &command) << written.toStdString();
                EXPECT_EQ(handlerOf(written), expected) << written.toStdString();
            }
        }
        if (command.line != nullptr) {
            ++apart;
            EXPECT_NE(command.run, nullptr) << command.name;
            EXPECT_NE(command.line, command.run) << command.name;
        }
    }
    EXPECT_GT(apart, 0);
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
