// What the load commands of a window's list say of the window, read from the
// rows of their records' option sets: an image load has the four rows of an
// image window, a bitmap load those of a bitmap's window, and the first row
// of either fills the variable that names the window's file.
#pragma once

#include "commands/command_call.h"

#include <QString>
#include <QStringList>

enum class WindowLoad { None, Image, Bitmap };

// The kind of load a call is; None for any other command.
WindowLoad WindowLoadOf(const CommandCall &call);

// The text of the variable that a load's first row fills (its file), as the
// split of its parameter text left it; "" for a call that is no load.
QString LoadedFileOf(const CommandCall &call);

// An image load's parameter text rebuilt from the variables its rows fill,
// as the split of its parameter text left them, with the four fields of its
// image window replaced by `window` (X1, Y1, X2, Y2).
QString ImageLoadWithWindow(const CommandCall &call, const QStringList &window);
