// Which items of the File, Edit, View and Draw menus are enabled, computed
// when the user opens the menu (or the dispatcher runs "FILE", "EDIT",
// "VIEW", "DRAW") from what the user is looking at. Rules only: each
// function returns the assignments to make, in order, by menu item control
// name; the main window applies them to its items. Items not named keep
// their state.
#pragma once

#include <QString>
#include <QVector>

#include <utility>

namespace veldra::commands {

struct WindowState {
    bool existFormSub = false;     // at least one display window (ExistFormSub)
    bool projectOpen = false;      // ProjectOpen
    QString activeName;            // form name of the active child: "FormSub", "FormProject", "" for none
    QString activeType;            // its SubWinType ("Image", ..., "Project")
    bool clipboardText = false;    // the clipboard holds text
    bool clipboardBitmap = false;  // the clipboard holds a bitmap or a device-independent bitmap
};

using MenuAssignments = QVector<std::pair<QString, bool>>;

MenuAssignments FileMenuStates(const WindowState &state);
MenuAssignments EditMenuStates(const WindowState &state);
MenuAssignments ViewMenuStates(const WindowState &state);
MenuAssignments DrawMenuStates(const WindowState &state);

}  // namespace veldra::commands
