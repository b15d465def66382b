// The option sets of the Draw group: the parameters of the commands that a
// child window draws on its picture (points, lines, regions, boxes, text,
// flood fills, labels, legends, colour bars, bitmaps) and of the three
// commands that digitize into a map file. The order of each set's rows is
// the order of the values in every parameter text of its command.
#pragma once

#include "commands/option_sets.h"

#include <QString>

#include <vector>

namespace veldra::commands {

// The option sets of the Draw group.
const std::vector<OptionSetDef> &drawOptionSets();

}  // namespace veldra::commands

// The group procedure: runs the set of a Draw command, or reports the name
// ("Function not found -"). Sets SelectResult.
void SelectDrawOptions(const QString &name);
