// Enabling of the main toolbar's buttons by the type of the active window.
//
// ButtonBarUpdate (on the main window) walks the toolbar's rows and asks
// ButtonEnabledFor for each; the rule lives here so that it is testable
// without a window. The window type is compared upper-cased: "NONE" without a
// child window, else the child window's type ("Image", "Map", "Text", ...).
#pragma once

#include "shell/toolbar_table.h"

#include <QString>

// Whether a button of `group` is enabled while the active window has type
// `windowType` (any letter case).
bool ButtonEnabledFor(ButtonGroup group, const QString &windowType);
