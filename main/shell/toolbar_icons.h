// The program's pictures, drawn in code: the program icon and one simple
// figure per main-toolbar button key, each on a 24 by 24 grid, rendered at
// one and at two device pixels per unit so that they stay sharp on dense
// screens.
#pragma once

#include <QIcon>
#include <QString>

// The picture of the main-toolbar button `key`; a null icon for a key that
// has none.
QIcon ToolbarIcon(const QString &key);

// The program's icon (a globe with a swath of image cells), for the main
// window, its child windows and its dialogs.
QIcon ProgramIcon();
