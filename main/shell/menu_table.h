// The main window's menu bar as data.
//
// One row per menu, menu item or separator line, in the order in which they
// stand in the menus. A row names its control ("MenuFileOpenImage"), the
// control of the menu that holds it, the string-table id of its caption (0
// for a separator), its designed English caption, its shortcut and its initial state. The main
// window builds its menus from these rows, the caption loader walks them to
// set the captions of the user's language, and a click on an item runs the
// handler of the command record that names the item's control.
#pragma once

#include <QtGlobal>

#include <span>

enum MenuFlag : unsigned {
    kMenuPlain = 0,
    kMenuSeparator = 1u << 0,    // a separator line ("-")
    kMenuHidden = 1u << 1,       // hidden from the start and never shown
    kMenuDisabled = 1u << 2,     // disabled from the start
    kMenuNeedsWindow = 1u << 3,  // switched by EnableWindowMenus
    kMenuWindowList = 1u << 4,   // the menu that lists the open child windows
};

struct MenuItemDef {
    const char *name;      // control name; empty for a separator
    const char *parent;    // control name of the holding menu; empty: menu bar
    qint16 textId;         // caption id; 0: keeps the designed caption
    const char *caption;   // designed caption, access-key marker included
    const char *shortcut;  // portable key sequence ("Ctrl+O"), or empty
    unsigned flags;
};

// Every row of the main menu bar, in menu order.
std::span<const MenuItemDef> MainMenuItems();
