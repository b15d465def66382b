/*
 * Builds the main window's menu bar and its two toolbars from fixed tables into the lookup hashes
 * of MainWindowBars, then enables items through those hashes. BuildMenus turns each table row into
 * a separator, a submenu or a leaf action with its shortcut. BuildToolbars adds the icon toolbar,
 * then a text-only processing toolbar of drop-down buttons on a row of its own. The two Enable
 * functions find actions by name or key, so the build functions must run first; a name missing
 * from the hashes is skipped.
 */
#include "shell/main_window_bars.h"

#include "shell/button_bar.h"
#include "shell/menu_table.h"
#include "shell/stop_while_held.h"
#include "shell/toolbar_icons.h"
#include "shell/toolbar_table.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

void BuildMenus(QMainWindow &window, MainWindowBars &bars) {
    for (const MenuItemDef &row : MainMenuItems()) {
        const QString parentName = QString::fromLatin1(row.parent);
        // A parent is found only among menus already built, so a row must come after its parent's
        // row; a menu row whose parent is not found goes on the menu bar itself.
        QMenu *parent = bars.menus.value(parentName);
        if (row.flags & kMenuSeparator) {
            // A separator under a parent that was never built is dropped.
            if (parent != nullptr) parent->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromLatin1(row.caption);
        bool holdsItems = false;
        // A row becomes a menu as soon as any row names it as parent; the whole table is scanned
        // again for each row.
        for (const MenuItemDef &other : MainMenuItems())
            if (name == QLatin1String(other.parent)) {
                holdsItems = true;
                break;
            }
        QAction *action = nullptr;
        if (holdsItems) {
            QMenu *menu = parent != nullptr ? parent->addMenu(caption) : window.menuBar()->addMenu(caption);
            menu->setObjectName(name);
            bars.menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            // What a click runs is connected with its record (ConnectCommands).
            action = parent->addAction(caption);
            if (*row.shortcut != '\0') {
                const QKeySequence key = QKeySequence::fromString(QString::fromLatin1(row.shortcut));
                // Example: caption "&Contents (F1)" with shortcut "F1". key.toString() gives "F1",
                // so "(F1)" is found in the caption, and the key goes to a window-wide action
                // instead of the item.
                if (caption.contains(u'(' + key.toString() + u')')) {
                    // The caption names its key itself ("&Contents (F1)"): the
                    // key works from the whole window, and the menu does not
                    // show it a second time beside the caption.
                    auto *keyAction = new QAction(&window);
                    keyAction->setShortcut(key);
                    keyAction->setObjectName(name + QStringLiteral("Key"));
                    window.addAction(keyAction);
                    // The key triggers its item while the item is enabled
                    // (not while it is disabled or hidden).
                    QObject::connect(keyAction, &QAction::triggered, action, [action] {
                        if (action->isEnabled()) action->trigger();
                    });
                } else {
                    action->setShortcut(key);
                }
            }
        }
        // Menus' own actions also get their name and enter bars.actions, so a menu can be hidden
        // or disabled by name like an item.
        action->setObjectName(name);
        if (row.flags & kMenuHidden) action->setVisible(false);
        if (row.flags & kMenuDisabled) action->setEnabled(false);
        bars.actions.insert(name, action);
    }
}

void BuildToolbars(QMainWindow &window, MainWindowBars &bars) {
    bars.toolbar1 = window.addToolBar(QStringLiteral("Main Tools"));
    bars.toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    bars.toolbar1->setIconSize(QSize(24, 24));
    bars.toolbar1->setMovable(false);
    for (const MainToolButtonDef &row : MainToolButtons()) {
        if (row.separatorBefore) bars.toolbar1->addSeparator();
        const QString key = QString::fromLatin1(row.key);
        QAction *action = bars.toolbar1->addAction(ToolbarIcon(key), QString::fromLatin1(row.tooltip));
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(row.tooltip));
        bars.toolActions.insert(key, action);
    }
    // Keeps the Stop button shown disabled while a modal window holds the main window.
    new StopWhileHeld(&window, bars.toolActions.value(QStringLiteral("BatchStop")));

    // The processing toolbar takes a row of its own below the main one.
    window.addToolBarBreak();
    bars.toolbar2 = window.addToolBar(QStringLiteral("Process Tools"));
    bars.toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    bars.toolbar2->setMovable(false);
    bars.toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ProcessToolButtonDef &row : ProcessToolButtons()) {
        const QString key = QString::fromLatin1(row.key);
        auto *button = new QToolButton(bars.toolbar2);
        button->setObjectName(key);
        // The key stands as the caption until the language loader sets the button's caption and
        // entries.
        button->setText(key);
        // A click opens the entries at once; the button has no action of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto *menu = new QMenu(button);
        for (const ProcessToolItemDef &item : row.items) {
            const QString itemKey = QString::fromLatin1(item.key);
            QAction *action = menu->addAction(QString::fromLatin1(item.text));
            action->setObjectName(itemKey);
            // All buttons' entries share one hash, so an entry key repeated under two buttons
            // keeps only the later action.
            bars.processItems.insert(itemKey, action);
        }
        button->setMenu(menu);
        bars.toolbar2->addWidget(button);
        bars.processButtons.insert(key, button);
    }
}

// Only rows flagged kMenuNeedsWindow change; every other item keeps its state.
void EnableWindowItems(const MainWindowBars &bars, bool open) {
    for (const MenuItemDef &row : MainMenuItems())
        if (row.flags & kMenuNeedsWindow)
            if (QAction *action = bars.actions.value(QString::fromLatin1(row.name))) action->setEnabled(open);
}

void EnableButtonsFor(const MainWindowBars &bars, const QString &windowType) {
    for (const MainToolButtonDef &row : MainToolButtons()) {
        // Buttons of the Always group are never touched; each other button takes what
        // ButtonEnabledFor gives for its group and windowType.
        if (row.group == ButtonGroup::Always) continue;
        if (QAction *action = bars.toolActions.value(QString::fromLatin1(row.key)))
            action->setEnabled(ButtonEnabledFor(row.group, windowType));
    }
}
