// The pictures of the main toolbar's buttons, drawn in code: one simple
// figure per button key on a 24 by 24 grid, rendered at one and at two
// device pixels per unit so that they stay sharp on dense screens.
#pragma once

#include <QIcon>
#include <QString>

// The picture of the main-toolbar button `key`; a null icon for a key that
// has none.
QIcon ToolbarIcon(const QString &key);
