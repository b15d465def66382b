// The main window's Window menu: its items' handlers over the MDI area and
// the registry of child windows. The menu's rules that need no window (which
// items are enabled, the checks of Select and Define, Define's grid) are in
// shell/window_menu.h.
#pragma once

#include "shell/subwin_registry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class FormSub;
class QAction;
class QMdiArea;
class QMenu;

class WindowMenu : public QObject {
    Q_OBJECT
public:
    // What the menu needs of the main window besides its area and registry.
    struct Links {
        // A project window is open (Define and the arranging items are off).
        std::function<bool()> ProjectOpen;
        // The parameters of a command were obtained.
        std::function<bool(const QString &name)> SelectOptions;
        // Records a command without parameters into the batch being made.
        std::function<void(const QString &name)> BatchRecordCommand;
    };

    // `actions` and `menus` are the main window's menu items and menus by
    // control name; they must outlive the Window menu.
    WindowMenu(QMdiArea *area, SubWinRegistry &registry, const QHash<QString, QAction *> &actions,
               const QHash<QString, QMenu *> &menus, Links links, QObject *parent = nullptr);

    // The menu opens: enables its items and lists the open child windows
    // below them, the active one checked.
    void MenuWindow_Click();
    // In the order of opening, each window a title bar below and to the
    // right of the one before, keeping its size as far as the area has room;
    // the active window last, in front.
    void MenuWindowCascade_Click();
    // One window above the other, each across the whole width.
    void MenuWindowTileHorizontally_Click();
    // Side by side, each over the whole height.
    void MenuWindowTileVertically_Click();
    // Minimized windows in rows along the bottom edge, from the left.
    void MenuWindowArrange_Click();
    // Activates window WindowSelect (its dialog first).
    void MenuWindowSelect_Click();
    // Closes every window and lays out WindowAcross by WindowDown new ones
    // (its dialog first).
    void MenuWindowDefine_Click();

private:
    FormSub *activeFormSub() const;
    void recordWindowCommand(const char *name);

    QMdiArea *area_;
    SubWinRegistry &registry_;
    const QHash<QString, QAction *> &actions_;
    const QHash<QString, QMenu *> &menus_;
    Links links_;
    // The entries of the window list that the menu shows now.
    QList<QAction *> windowListActions_;
};
