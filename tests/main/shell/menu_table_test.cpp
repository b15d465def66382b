#include "shell/menu_table.h"
#include "core/language.h"
#include "menu_row_lookup.h"
#include "shell/toolbar_table.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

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
// captions of every language follow from the id; the items without an id
// keep their designed caption in every language.
TEST(MenuTable, CaptionsAreTheStringTablesTexts) {
    LanguageOffset = kOffsetEnglish;
    int withoutId = 0;
    for (const MenuItemDef &row : MainMenuItems()) {
        if (row.flags & kMenuSeparator) continue;
        if (row.textId == 0) {
            ++withoutId;
            continue;
        }
        EXPECT_EQ(GetText(row.textId), QString::fromLatin1(row.caption)) << row.name;
        EXPECT_NO_THROW(GetText(qint16(row.textId + kOffsetFrench))) << row.name;
        EXPECT_NO_THROW(GetText(qint16(row.textId + kOffsetSpanish))) << row.name;
    }
    EXPECT_EQ(withoutId, 2);
}

TEST(MenuTable, ItemsWithAStartStateOfTheirOwn) {
    for (const char *name : {"MenuProcessImportIdrisiPalette", "MenuProcessExportIdrisiPalette"}) {
        const MenuItemDef *row = menuRowNamed(name);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->flags & kMenuHidden);
        EXPECT_TRUE(row->flags & kMenuDisabled);
    }
    for (const char *name : {"MenuViewGraphDataRow", "MenuViewGraphDataColumn"})
        EXPECT_TRUE(menuRowNamed(name)->flags & kMenuHidden) << name;
    QSet<QString> needsWindow;
    for (const MenuItemDef &row : MainMenuItems())
        if (row.flags & kMenuNeedsWindow) needsWindow.insert(QString::fromLatin1(row.name));
    EXPECT_EQ(
        needsWindow,
        (QSet<QString>{
            "MenuFileRetrieve", "MenuFileSave", "MenuFilePrint", "MenuFileClose", "MenuEdit", "MenuView", "MenuDraw"}));
}

TEST(ToolbarTable, EveryButtonRunsAMenuItemOfTheTable) {
    QSet<QString> keys;
    for (const MainToolButtonDef &row : MainToolButtons()) {
        EXPECT_FALSE(keys.contains(QString::fromLatin1(row.key))) << row.key;
        keys.insert(QString::fromLatin1(row.key));
        if (*row.menuItem != '\0') {
            EXPECT_NE(menuRowNamed(row.menuItem), nullptr) << row.key;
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
