// The fonts of a child window: the window's own (in which its legend column
// is measured), the font of its text box, and the drawing font of its
// picture for legends. Each sets every style, so that none comes from
// another widget.
#pragma once

#include <QFont>

QFont ChildWindowFont();
QFont TextBoxFont();
QFont LegendFont();
