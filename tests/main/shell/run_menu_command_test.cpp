// The dispatcher: the command that a batch line, the command line or a
// request names, found through its record and run on the main window.
#include "batch/batch_menu.h"
#include "commands/command_record.h"
#include "core/command_names.h"
#include "core/language.h"
#include "handler_bench.h"
#include "menu_row_lookup.h"
#include "shell/menu_handlers.h"
#include "shell/menu_table.h"
#include "shell/toolbar_table.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace VELDRA_TEST_FILE {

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

// The calls that noteCall was handed.
std::vector<CommandCall> noted;
void noteCall(const CommandCall &call) { noted.push_back(call); }

// The name of an English command name in `language`, the interface language
// put back afterwards.
QString nameIn(const char *language, const char *english) {
    SetLanguageOffset(QString::fromLatin1(language));
    LoadFunctionNames();
    const QString name = TranslateFunctionName(QString::fromLatin1(english));
    SetLanguageOffset(QStringLiteral("English"));
    LoadFunctionNames();
    return name;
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
        EXPECT_EQ(FindCommandByControl(control), &command) << command.name;
        if (command.line != nullptr) continue;
        EXPECT_TRUE(command.runnable()) << command.name;
        // A menu item's handler carries the item's control name.
        if (control.startsWith(QLatin1String("Menu")) || control.startsWith(QLatin1String("menu"))) {
            EXPECT_NE(menuRowNamed(command.control), nullptr) << command.control;
        }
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
        EXPECT_FALSE(dispatch(name)) << name;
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
// handler runs, or a placeholder.
TEST_F(Dispatcher, ToolbarsMapToTheMenuHandlers) {
    auto known = [](const char *item) {
        const CommandRecord *command = FindCommandByControl(QString::fromLatin1(item));
        return command != nullptr && (command->runnable() || command->built == Built::Placeholder);
    };
    for (const MainToolButtonDef &button : MainToolButtons())
        if (*button.command != '\0') {
            EXPECT_TRUE(known(button.command)) << button.key << " " << button.command;
        }
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items) {
            EXPECT_TRUE(known(item.menuItem)) << item.key << " " << item.menuItem;
        }
}

// The call carries the record that the line's name found, and that record's
// handler runs, with the call as it came: not the handler of another record
// of the same name or menu item.
TEST_F(Dispatcher, ACallRunsTheRecordItCarries) {
    const CommandRecord &table = *DispatchCommand(QStringLiteral("File Open Image"));
    const CommandRecord own{.name = table.name, .control = table.control, .run = noteCall};
    const CommandRecord ownLine{.name = table.name, .control = table.control, .run = table.run, .line = noteCall};
    for (const CommandRecord *record : {&own, &ownLine}) {
        noted.clear();
        EXPECT_TRUE(form->RunMenuCommand(CommandCall{
            .record = record, .parameters = QStringLiteral("rain.img, , "), .failure = QStringLiteral("x")}));
        ASSERT_EQ(noted.size(), 1u) << (record == &own ? "run" : "line");
        EXPECT_EQ(noted[0].record, record);
        EXPECT_EQ(noted[0].parameters, QStringLiteral("rain.img, , "));
        EXPECT_EQ(noted[0].failure, QStringLiteral("x"));
    }
    // The table's own handler (a dialog and a new window) never ran.
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A played file, as a batch play or a request plays it: each line, named in
// any of the three languages, in any letter case or by its second name,
// reaches the handler of its record once, with its own parameter text; a
// line whose record acts apart (Batch If End does nothing) reaches none.
TEST_F(Dispatcher, EachPlayedLineReachesItsRecordsHandlerOnce) {
    const struct {
        QString name;
        const char *english;
    } lines[] = {
        {QStringLiteral("file open image"), "File Open Image"},
        {nameIn("French", "View Redraw").toUpper(), "View Redraw"},
        {nameIn("Spanish", "Draw Line"), "Draw Line"},
        {nameIn("French", "Batch If End").toLower(), "Batch If End"},
        {QStringLiteral("WINDOW ARRANGE ICONS"), "Window Arrange"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("lines.cmd")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    std::vector<std::pair<const CommandRecord *, QString>> expected;
    int k = 0;
    for (const auto &line : lines) {
        EXPECT_NE(line.name, QString::fromLatin1(line.english).toUpper());
        const QString values = QStringLiteral("v%1").arg(++k);
        file.write((line.name + QStringLiteral(", \"") + values + QStringLiteral("\"\r\n")).toUtf8());
        const CommandRecord *record = DispatchCommand(QString::fromLatin1(line.english));
        ASSERT_NE(record, nullptr) << line.english;
        if (record->line == nullptr) expected.emplace_back(record, values);
    }
    file.close();
    std::vector<std::pair<const CommandRecord *, QString>> reached;
    const SeamGuard runner = handlerRunner.replace(
        [&reached](FormMain &, const CommandCall &call) { reached.emplace_back(call.record, call.parameters); });
    EXPECT_TRUE(PlayBatchFile(file.fileName(), kBatchPlaying));
    EXPECT_EQ(reached, expected);
    EXPECT_TRUE(messages.messages.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
