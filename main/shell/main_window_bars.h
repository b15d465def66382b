// The main window's bars: the menu bar, built from the menu table, the main
// and the processing toolbars, built from the toolbar table, and the keyed
// status panels with the display engine's progress box (which the main
// window builds). What a menu item or button runs is connected later, with
// its record (FormMain::ConnectCommands).
#pragma once

#include <QHash>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class StatusProgress;

struct MainWindowBars {
    // Menu items (and menus) by control name; the menus that hold items.
    QHash<QString, QAction *> actions;
    QHash<QString, QMenu *> menus;
    // Main-toolbar actions, processing-toolbar entries and buttons by key.
    QHash<QString, QAction *> toolActions;
    QHash<QString, QAction *> processItems;
    QHash<QString, QToolButton *> processButtons;
    QToolBar *toolbar1 = nullptr;
    QToolBar *toolbar2 = nullptr;
    // The status panels by key, and where the display engine draws its
    // progress.
    QHash<QString, QLabel *> panels;
    StatusProgress *progress = nullptr;
};

// Builds the menu bar of `window` from the menu table into `bars`. An item
// whose caption names its key ("&Contents (F1)") gets the key as an action
// of the whole window, which triggers the item while it is enabled.
void BuildMenus(QMainWindow &window, MainWindowBars &bars);

// Builds the two toolbars of `window` into `bars`, the processing toolbar on
// a row of its own below the main one; the main toolbar's Stop shows
// disabled while a modal window holds the main window.
void BuildToolbars(QMainWindow &window, MainWindowBars &bars);

// Enables the menu items that need a display window when one is `open`,
// and disables them when none is.
void EnableWindowItems(const MainWindowBars &bars, bool open);

// Enables the main toolbar's buttons that follow the active window's type
// (`windowType`, "NONE" without one) as their groups do for it.
void EnableButtonsFor(const MainWindowBars &bars, const QString &windowType);
