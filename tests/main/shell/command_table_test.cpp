// The table of commands as a whole: every row is reached and named once,
// every option set a row names is there, and a command goes from its record
// to its handler and its option set.
#include "shell/command_table.h"
#include "commands/command_record.h"
#include "commands/option_sets.h"
#include "commands/process_options.h"
#include "commands/user_command.h"
#include "core/language.h"
#include "core/parameters.h"
#include "handler_bench.h"
#include "menu_row_lookup.h"
#include "named_command.h"
#include "qt_print.h"
#include "shell/menu_handlers.h"
#include "shell/menu_table.h"
#include "shell/toolbar_table.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <set>

namespace VELDRA_TEST_FILE {

namespace {

class CommandRecords : public HandlerBench {};

QString text(const char *name) { return QString::fromLatin1(name); }

// Menu items that hold other items: menus, not commands.
QSet<QString> menusOfTheBar() {
    QSet<QString> menus;
    for (const MenuItemDef &item : MainMenuItems())
        if (*item.parent != '\0') menus.insert(text(item.parent));
    return menus;
}

TEST(CommandTable, EveryRowIsReachedAndNamedOnce) {
    commandTable.bind(Commands());
    QSet<QString> names, controls;
    for (const CommandRecord &command : Commands()) {
        const QString label = text(command.name ? command.name : command.control);
        for (const char *name : {command.name, command.alias})
            if (name != nullptr) {
                EXPECT_FALSE(names.contains(text(name).toUpper())) << name << " twice";
                names.insert(text(name).toUpper());
            }
        if (command.control != nullptr) {
            EXPECT_FALSE(controls.contains(text(command.control))) << command.control << " twice";
            controls.insert(text(command.control));
        }
        // Reached by a menu item, by a line that names it, by name through
        // SelectOptions, or in a display window that a project or a window's
        // command list hands it; a placeholder may be reached by nothing.
        const bool menuItem = command.control != nullptr && menuRowNamed(command.control) != nullptr;
        // A toolbar button's own record, and the Window menu's list of windows.
        const bool button = command.control != nullptr && std::ranges::any_of(MainToolButtons(), [&](const auto &row) {
                                return qstrcmp(row.command, command.control) == 0;
                            });
        const bool windowList = &command == WindowListPick();
        const bool line = command.dispatched && command.name != nullptr && command.control != nullptr;
        const bool selected = command.name != nullptr && command.fields != nullptr && command.fields->selectable;
        const bool inWindow = command.name != nullptr && command.window != nullptr;
        EXPECT_TRUE(menuItem || button || windowList || line || selected || inWindow ||
                    command.built == Built::Placeholder)
            << label.toStdString() << " is reached by nothing";
        // A built command has something to run; a placeholder has nothing
        // and no line names it; a name that no line may carry has no line
        // handler.
        EXPECT_EQ(command.runnable(), command.built == Built::Yes) << label.toStdString();
        if (command.built == Built::Placeholder) {
            EXPECT_FALSE(command.dispatched) << label.toStdString();
        }
        if (!command.dispatched) {
            EXPECT_EQ(command.line, nullptr) << label.toStdString();
        }
    }
    // Every menu item that is no menu of its own is a command of the table.
    const QSet<QString> menus = menusOfTheBar();
    for (const MenuItemDef &item : MainMenuItems())
        if (*item.name != '\0' && !menus.contains(text(item.name))) {
            EXPECT_NE(FindCommandByControl(text(item.name)), nullptr) << item.name;
        }
    for (const MainToolButtonDef &button : MainToolButtons())
        if (*button.command != '\0') {
            EXPECT_NE(FindCommandByControl(text(button.command)), nullptr) << button.key;
        }
}

// The commands that others find in the table without their names are one
// record each: the project window's by their roles, the steps of the TORVA
// runs and the linked graph of an image series by their option sets.
TEST(CommandTable, CommandsFoundByTheirMarksAreOneRecordEach) {
    const auto records = [](const auto &marked) {
        int count = 0;
        for (const CommandRecord &command : Commands())
            if (marked(command)) {
                ++count;
                EXPECT_NE(command.name, nullptr);
            }
        return count;
    };
    for (const ProjectRole role : {ProjectRole::CloseWindow,
                                   ProjectRole::Save,
                                   ProjectRole::DeleteItem,
                                   ProjectRole::Redraw,
                                   ProjectRole::ResetWindow,
                                   ProjectRole::ChangeGrid})
        EXPECT_EQ(records([role](const CommandRecord &command) { return command.project == role; }), 1) << int(role);
    for (const veldra::commands::OptionSetDef *set : {&option_sets::processTorvaAutomaticA,
                                                      &option_sets::processTorvaAutomaticB,
                                                      &option_sets::processTorvaAssisted,
                                                      &option_sets::processTorvaRatioFile,
                                                      &option_sets::processTorvaGrid,
                                                      &option_sets::processTorvaImage,
                                                      &option_sets::viewGraphImageSeries})
        EXPECT_EQ(records([set](const CommandRecord &command) { return command.fields == set; }), 1);
}

// A replayed image load draws in the image window its item carries: the
// window is the last four fields of the load's text, one row each, and only
// a command that a window runs carries one.
TEST(CommandTable, ImageLoadsCarryTheirImageWindowInTheirLastFourFields) {
    int loads = 0;
    for (const CommandRecord &command : Commands()) {
        if (command.fields == nullptr) continue;
        const veldra::commands::OptionSetDef &set = *command.fields;
        const QString name = text(command.name ? command.name : command.control);
        const int field = veldra::commands::imageWindowField(set);
        if (field == 0) continue;
        ++loads;
        EXPECT_NE(command.window, nullptr) << name.toStdString();
        ASSERT_GE(set.rows.size(), 4u) << name.toStdString();
        const std::size_t first = set.rows.size() - 4;
        EXPECT_EQ(field, veldra::commands::fieldOfRow(set, first)) << name.toStdString();
        for (std::size_t k = 0; k < set.rows.size(); ++k)
            EXPECT_EQ(set.rows[k].imageWindow, k >= first) << name.toStdString() << " row " << k;
    }
    EXPECT_GT(loads, 0);
}

TEST_F(CommandRecords, EveryOptionSetARowNamesIsThere) {
    pressOk = false;  // every dialog is cancelled
    int walked = 0;
    for (const CommandRecord &command : *commandTable) {
        if (command.fields == nullptr || !command.fields->selectable) continue;
        messages.messages.clear();
        BatchMode = kBatchIdle;
        SelectOptions(CommandCall{.record = &command});
        for (const RecordedMessage &message : messages.messages)
            EXPECT_FALSE(message.text.contains(GetText(8363))) << command.name;
        EXPECT_EQ(veldra::commands::FormOpts().helpContext, command.help) << command.name;
        ++walked;
    }
    EXPECT_GT(walked, 0);
    // A name without a group is not found.
    messages.messages.clear();
    EXPECT_FALSE(SelectOptions(NamedCall(QStringLiteral("View Pan Up"))));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains(GetText(8363) + QStringLiteral("View Pan Up")));
}

// A handler that hands the call it gathered to a child window, new or
// active, finds there the routine that carries it out, and a handler that
// hands it to the run window has the fields to gather first.
TEST(CommandTable, WhatAHandlerHandsOnHasWhatRunsIt) {
    const std::set<CommandHandler> toAWindow = {handlers::newWindow,
                                                handlers::newGraphWindow,
                                                handlers::windowCommand,
                                                handlers::windowSaveCommand,
                                                handlers::windowCommandEvents,
                                                handlers::windowTool,
                                                handlers::mapDrawing,
                                                handlers::typedZoom};
    const std::set<CommandHandler> toTheRunWindow = {handlers::runProcess, handlers::runStatistics};
    int windows = 0, runs = 0;
    for (const CommandRecord &command : Commands()) {
        const QString name = text(command.name ? command.name : command.control);
        if (toAWindow.contains(command.run)) {
            ++windows;
            EXPECT_NE(command.window, nullptr) << name.toStdString();
            EXPECT_NE(command.fields, nullptr) << name.toStdString();
        }
        if (toTheRunWindow.contains(command.run)) {
            ++runs;
            EXPECT_NE(command.fields, nullptr) << name.toStdString();
            EXPECT_EQ(command.window, nullptr) << name.toStdString();
        }
    }
    EXPECT_GT(windows, 0);
    EXPECT_GT(runs, 0);
}

// From its record, a command reaches its handler and its option set in one
// lookup; the menu item runs them. "Batch Play" plays a file whose lines
// open an image and compute a median through their own records.
TEST_F(CommandRecords, ThreeCommandsFromTheirRecords) {
    const CommandRecord *play = FindCommand(QStringLiteral("Batch Play"));
    ASSERT_NE(play, nullptr);

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("rain.img"));
    const QString table = dir.filePath(QStringLiteral("rain.clr"));
    const QString batch = dir.filePath(QStringLiteral("two.cmd"));
    for (const QString &file : {image, table}) QFile(file).open(QIODevice::WriteOnly);
    QFile lines(batch);
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write(("File Open Image, \"" + image + ", , " + table + "\"\r\n").toUtf8());
    lines.write(("Process Series Median, \"" + dir.filePath(QStringLiteral("season.lst")) + ", " +
                 dir.filePath(QStringLiteral("median.img")) + "\"\r\n")
                    .toUtf8());
    lines.close();

    typed = {batch};
    form->RunHandler(CommandCall{.record = play});
    EXPECT_EQ(dialogs, 1);  // the file of Batch Play; the lines ask nothing
    ASSERT_EQ(handed.size(), 1u);
    // A played "File Open Image" carries its seven values.
    EXPECT_EQ(handed[0].toStdString(), ("New:File Open Image|" + image + ",," + table + ",,,,").toStdString());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].toStdString(),
              ("Process Series Median|" + dir.filePath(QStringLiteral("season.lst")) + "," +
               dir.filePath(QStringLiteral("median.img")))
                  .toStdString());
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.value(0).text.toStdString();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
