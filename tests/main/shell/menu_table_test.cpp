#include "shell/menu_table.h"
#include "commands/command_record.h"
#include "core/language.h"
#include "menu_row_lookup.h"
#include "shell/command_table.h"
#include "shell/menu_handlers.h"
#include "shell/toolbar_table.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace VELDRA_TEST_FILE {

namespace {

TEST(MenuTable, NamesAreUniqueAndEveryParentIsAMenuOfTheTable) {
    QSet<QString> names;
    for (const MenuItemDef &row : MainMenuItems()) {
        if (row.flags & kMenuSeparator) continue;
        EXPECT_FALSE(names.contains(QString::fromLatin1(row.name))) << row.name;
        names.insert(QString::fromLatin1(row.name));
    }
    for (const MenuItemDef &row : MainMenuItems())
        if (*row.parent != '\0') {
            EXPECT_TRUE(names.contains(QString::fromLatin1(row.parent))) << row.parent;
        }
}

// The letter after "&" in a caption, lower-cased, or an empty text.
QString accessKey(const QString &caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1].toLower();
        ++i;  // "&&" is a plain "&"
    }
    return {};
}

TEST(MenuTable, MenuBarAccessKeysDifferInEveryLanguage) {
    // Two menus of the bar with one letter would leave Alt and that letter
    // to open only one of them.
    for (const qint16 offset : {kOffsetEnglish, kOffsetFrench, kOffsetSpanish}) {
        LanguageOffset = offset;
        QSet<QString> keys;
        for (const MenuItemDef &row : MainMenuItems()) {
            if (*row.parent != '\0' || (row.flags & kMenuSeparator)) continue;
            const QString caption = GetText(row.textId);
            const QString key = accessKey(caption);
            ASSERT_FALSE(key.isEmpty()) << offset << " " << caption.toStdString();
            EXPECT_FALSE(keys.contains(key)) << offset << " " << caption.toStdString();
            keys.insert(key);
        }
    }
    LanguageOffset = kOffsetEnglish;
}

// An item's designed caption is the English text of its caption id, so the
// captions of every language follow from the id; every item has one.
TEST(MenuTable, CaptionsAreTheStringTablesTexts) {
    LanguageOffset = kOffsetEnglish;
    QSet<QString> withoutId;
    for (const MenuItemDef &row : MainMenuItems()) {
        if (row.flags & kMenuSeparator) continue;
        if (row.textId == 0) {
            withoutId.insert(QString::fromLatin1(row.name) + u' ' + QString::fromLatin1(row.caption));
            continue;
        }
        EXPECT_EQ(GetText(row.textId), QString::fromLatin1(row.caption)) << row.name;
        EXPECT_NO_THROW(GetText(qint16(row.textId + kOffsetFrench))) << row.name;
        EXPECT_NO_THROW(GetText(qint16(row.textId + kOffsetSpanish))) << row.name;
    }
    EXPECT_TRUE(withoutId.isEmpty()) << QStringList(withoutId.values()).join(u' ').toStdString();
}

// The record of the command that menu item `name` runs; null for none.
const CommandRecord *commandOfItem(const char *name) {
    for (const CommandRecord &command : Commands())
        if (command.control != nullptr && std::strcmp(command.control, name) == 0) return &command;
    return nullptr;
}

// True when the item or a menu that holds it has `flag`.
bool itemOrMenuHas(const MenuItemDef &row, unsigned flag) {
    for (const MenuItemDef *at = &row; at != nullptr; at = menuRowNamed(at->parent))
        if (at->flags & flag) return true;
    return false;
}

// A hidden item is there for batch lines alone: its command is one a line
// may name, and no shortcut, toolbar button or processing-toolbar entry
// runs it. An item that starts disabled is one of these: nothing enables
// an item that the windows do not switch.
TEST(MenuTable, HiddenItemsAreReachedByBatchLinesAlone) {
    QSet<QString> onToolbars;
    for (const MainToolButtonDef &button : MainToolButtons()) onToolbars.insert(QString::fromLatin1(button.command));
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items) onToolbars.insert(QString::fromLatin1(item.menuItem));
    int hidden = 0;
    for (const MenuItemDef &row : MainMenuItems()) {
        if (row.flags & kMenuDisabled) {
            EXPECT_TRUE(row.flags & kMenuHidden) << row.name;
        }
        if (!(row.flags & kMenuHidden)) continue;
        ++hidden;
        const CommandRecord *command = commandOfItem(row.name);
        ASSERT_NE(command, nullptr) << row.name;
        EXPECT_TRUE(command->dispatched && command->name != nullptr) << row.name;
        EXPECT_STREQ(row.shortcut, "") << row.name;
        EXPECT_FALSE(onToolbars.contains(QString::fromLatin1(row.name))) << row.name;
    }
    EXPECT_GT(hidden, 0);
}

// What a menu item hands to the active child window is offered only while
// a child window is open: the item, or a menu that holds it, is switched
// with the windows. A switched item is shown from the start.
TEST(MenuTable, ItemsForTheActiveWindowAreSwitchedWithTheWindows) {
    const std::set<CommandHandler> toActiveWindow = {handlers::windowCommand,
                                                     handlers::windowSaveCommand,
                                                     handlers::windowCommandEvents,
                                                     handlers::windowTool,
                                                     handlers::mapDrawing,
                                                     handlers::typedZoom,
                                                     handlers::panStep};
    int checked = 0;
    for (const MenuItemDef &row : MainMenuItems()) {
        if (row.flags & kMenuNeedsWindow) {
            EXPECT_FALSE(row.flags & (kMenuHidden | kMenuDisabled)) << row.name;
        }
        const CommandRecord *command = *row.name != '\0' ? commandOfItem(row.name) : nullptr;
        if (command == nullptr || !toActiveWindow.contains(command->run)) continue;
        ++checked;
        EXPECT_TRUE(itemOrMenuHas(row, kMenuNeedsWindow)) << row.name;
    }
    EXPECT_GT(checked, 0);
}

TEST(ToolbarTable, EveryButtonRunsAMenuItemOfTheTable) {
    QSet<QString> keys;
    for (const MainToolButtonDef &row : MainToolButtons()) {
        EXPECT_FALSE(keys.contains(QString::fromLatin1(row.key))) << row.key;
        keys.insert(QString::fromLatin1(row.key));
        // The three buttons that act on the current window run records of
        // their own, which no menu item has.
        if (!QByteArray(row.command).startsWith("Toolbar")) {
            EXPECT_NE(menuRowNamed(row.command), nullptr) << row.key;
        }
    }
    for (const ProcessToolButtonDef &button : ProcessToolButtons())
        for (const ProcessToolItemDef &item : button.items) {
            const MenuItemDef *row = menuRowNamed(item.menuItem);
            ASSERT_NE(row, nullptr) << item.key;
            // An entry shows the caption of the Process menu item it runs.
            EXPECT_EQ(row->textId, item.textId) << item.key;
        }
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
