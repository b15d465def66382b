#include "batch/run_menu_command.h"

#include "core/language.h"
#include "shell/menu_table.h"
#include "shell/toolbar_table.h"
#include "handler_bench.h"

#include <QSet>

bool HandlerBench::RunMenuCommandOn(const QString &name) {
    return RunMenuCommand(name, [this](const QString &handler) { form->RunMenuHandler(handler); });
}

namespace {

class Dispatcher : public HandlerBench {};

}  // namespace

TEST_F(Dispatcher, EveryNameFindsItsHandlerOrWaitsForItsPart) {
    QSet<QString> names;
    for (const DispatchEntry &row : DispatchTable()) {
        const QString name = QString::fromLatin1(row.name);
        EXPECT_EQ(name, name.toUpper());
        EXPECT_FALSE(names.contains(name)) << row.name << " twice";
        names.insert(name);
        const QString handler = QString::fromLatin1(row.handler);
        if (handler.isEmpty()) continue;
        EXPECT_NE(form->HasMenuHandler(handler), HandlersArrivingLater().contains(handler)) << row.name;
        // A menu item's handler carries the item's control name.
        if (handler.startsWith(QLatin1String("Menu")) || handler.startsWith(QLatin1String("menu"))) {
            EXPECT_NE(FindMenuItem(row.handler), nullptr) << row.handler;
        }
    }
    for (const QString &later : HandlersArrivingLater())
        EXPECT_FALSE(form->HasMenuHandler(later)) << later.toStdString();
}

TEST_F(Dispatcher, NamesAreUpperCasedButNotTrimmed) {
    int calls = 0;
    QString last;
    auto counting = [&](const QString &handler) {
        ++calls;
        last = handler;
    };
    for (const char *name : {"file open image", "File Open Image", "FILE OPEN IMAGE"}) {
        EXPECT_TRUE(RunMenuCommand(name, counting)) << name;
        EXPECT_EQ(last, "MenuFileOpenImage");
    }
    EXPECT_EQ(calls, 3);
    for (const char *name : {" File Open Image",
                             "File Open Image ",
                             "",
                             "Batch Variable List",
                             "Batch For Each",
                             "Process Images",
                             "FILEOPENIMAGE"}) {
        SaveParametersPressed = true;
        EXPECT_FALSE(RunMenuCommand(name, counting)) << name;
        EXPECT_FALSE(SaveParametersPressed) << name;
    }
    EXPECT_EQ(calls, 3);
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
    for (const Case &c : cases) {
        QStringList ran;
        EXPECT_TRUE(RunMenuCommand(c.name, [&](const QString &h) { ran << h; })) << c.name;
        EXPECT_EQ(ran, *c.handler ? QStringList{c.handler} : QStringList{}) << c.name;
    }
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
// handler is registered, or one that waits for its part.
TEST_F(Dispatcher, ToolbarsMapToTheMenuHandlers) {
    auto known = [this](const char *item) {
        const QString name = QString::fromLatin1(item);
        return form->HasMenuHandler(name) || HandlersArrivingLater().contains(name) ||
               name == QLatin1String("MenuToolsEditLUT") || name == QLatin1String("MenuOptionsEditLegendFile") ||
               name == QLatin1String("MenuToolsOptions");
    };
    for (const MainToolButtonDef &button : MainToolButtons())
        if (*button.menuItem != '\0') {
            EXPECT_TRUE(known(button.menuItem)) << button.key << " " << button.menuItem;
        }
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items) {
            EXPECT_TRUE(form->HasMenuHandler(QString::fromLatin1(item.menuItem)) ||
                        HandlersArrivingLater().contains(QString::fromLatin1(item.menuItem)))
                << item.key << " " << item.menuItem;
        }
}
