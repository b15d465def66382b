// The tests' lookup of a row of the main menu bar's table by the control
// name that another table (a command record, a toolbar button) gives it.
#pragma once

#include "shell/menu_table.h"

#include <cstring>

// The row of the control named `name`; null for none (and for the empty
// name of a separator).
inline const MenuItemDef *menuRowNamed(const char *name) {
    if (name == nullptr || *name == '\0') return nullptr;
    for (const MenuItemDef &row : MainMenuItems())
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}
