// The table of commands as a whole: every row is reached and named once,
// every option set a row names is there, and a command goes from its record
// to its handler and its option set.
#include "shell/command_table.h"
#include "batch/batch_menu.h"
#include "batch/batch_options.h"
#include "commands/command_record.h"
#include "commands/option_sets.h"
#include "commands/process_options.h"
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
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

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
        // command list hands it; a command not built yet may be reached by
        // nothing.
        const bool menuItem = command.control != nullptr && menuRowNamed(command.control) != nullptr;
        const bool line = command.dispatched && command.name != nullptr && command.control != nullptr;
        const bool selected = command.name != nullptr && command.fields != nullptr && command.fields->selectable;
        const bool inWindow = command.name != nullptr && command.window != nullptr;
        EXPECT_TRUE(menuItem || line || selected || inWindow || command.built == Built::NotYet)
            << label.toStdString() << " is reached by nothing";
        // A built command has something to run; a name that no line may
        // carry has no line handler.
        if (command.built == Built::Yes) {
            EXPECT_NE(command.run, nullptr) << label.toStdString();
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
        if (*button.menuItem != '\0') {
            EXPECT_NE(FindCommandByControl(text(button.menuItem)), nullptr) << button.key;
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

// The option set that a row points at knows the row's name: SelectOptions
// never answers "Function not found" for a name whose row points at a set it may select.
// A replayed image load draws in the image window its item carries: the
// window's four fields begin where the load's rows put them, and no other
// command carries one.
TEST(CommandTable, ImageLoadsCarryTheirImageWindowWhereTheirItemsHoldIt) {
    commandTable.bind(Commands());
    const QMap<QString, int> expected = {
        {QStringLiteral("File Open Image"), 4},
        {QStringLiteral("File Retrieve Image"), 4},
        {QStringLiteral("File Open Idrisi Image"), 2},
        {QStringLiteral("File Retrieve Idrisi Image"), 2},
        {QStringLiteral("File Open Erdas Image"), 5},
        {QStringLiteral("File Retrieve Erdas Image"), 5},
    };
    int found = 0;
    for (const CommandRecord &command : Commands()) {
        if (command.fields == nullptr) continue;
        const QString name = text(command.name ? command.name : command.control);
        const int field = veldra::commands::imageWindowField(*command.fields);
        EXPECT_EQ(field, expected.value(name, 0)) << name.toStdString();
        if (field > 0) ++found;
    }
    EXPECT_EQ(found, expected.size());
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

// From its record, a command reaches its handler and its option set in one
// lookup; the menu item runs them. "Batch Play" plays a file whose lines
// open an image and compute a median through their own records.
TEST_F(CommandRecords, ThreeCommandsFromTheirRecords) {
    const CommandRecord *open = FindCommand(QStringLiteral("File Open Image"));
    const CommandRecord *median = FindCommand(QStringLiteral("Process Series Median"));
    const CommandRecord *play = FindCommand(QStringLiteral("Batch Play"));
    ASSERT_TRUE(open && median && play);
    EXPECT_EQ(open->run, handlers::newWindow);
    EXPECT_EQ(open->fields, &option_sets::fileOpenImage);
    EXPECT_EQ(median->run, handlers::runProcess);
    EXPECT_EQ(median->fields, &option_sets::processSeries);
    EXPECT_EQ(play->run, &MenuBatchRun);
    EXPECT_EQ(play->fields, &option_sets::batchFile);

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
    form->RunMenuHandler(text(play->control));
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
