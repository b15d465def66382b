// The main window's Window menu: its items' handlers over the MDI area and
// the registry of child windows. The menu's rules that need no window (which
// items are enabled, the checks of Select and Define, Define's grid) are in
// shell/window_menu.h.
#pragma once

#include "commands/command_call.h"
#include "shell/subwin_registry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class FormSub;
class QAction;
class QMdiArea;
class QMenu;

class WindowMenu : public QObject {
    Q_OBJECT
public:
    // `actions` and `menus` are the main window's menu items and menus by
    // control name; they must outlive the Window menu.
    WindowMenu(QMdiArea *area, SubWinRegistry &registry, const QHash<QString, QAction *> &actions,
               const QHash<QString, QMenu *> &menus, QObject *parent = nullptr);

    // The menu opens: enables its items (none while a project is open) and
    // lists the open child windows below them, the active one checked.
    void MenuWindow_Click();

    // The active child window; null when none is (or the active one is the
    // project window).
    FormSub *activeFormSub() const;

    // The items, each handed the call of its command; a batch being recorded
    // takes the four arranging ones as lines of their own.

    // In the order of opening, each window a title bar below and to the
    // right of the one before, keeping its size as far as the area has room;
    // the active window last, in front.
    void MenuWindowCascade_Click(const CommandCall &call);
    // One window above the other, each across the whole width.
    void MenuWindowTileHorizontally_Click(const CommandCall &call);
    // Side by side, each over the whole height.
    void MenuWindowTileVertically_Click(const CommandCall &call);
    // Minimized windows in rows along the bottom edge, from the left.
    void MenuWindowArrange_Click(const CommandCall &call);
    // Activates window WindowSelect (its dialog first, or a played call's
    // values).
    void MenuWindowSelect_Click(const CommandCall &call);
    // Closes every window and lays out WindowAcross by WindowDown new ones
    // (its dialog first, or a played call's values).
    void MenuWindowDefine_Click(const CommandCall &call);

private:
    QMdiArea *area_;
    SubWinRegistry &registry_;
    const QHash<QString, QAction *> &actions_;
    const QHash<QString, QMenu *> &menus_;
    // The entries of the window list that the menu shows now.
    QList<QAction *> windowListActions_;
};
