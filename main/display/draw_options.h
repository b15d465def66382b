// The option sets of the Draw group: the parameters of the commands that a
// child window draws on its picture (points, lines, regions, boxes, text,
// flood fills, labels, legends, colour bars, bitmaps) and of the three
// commands that digitize into a map file. The order of each set's rows is
// the order of the values in every parameter text of its command.
#pragma once

#include "commands/option_sets.h"

namespace option_sets {
extern const veldra::commands::OptionSetDef drawPoint;
// "Draw Line" and "Draw Region".
extern const veldra::commands::OptionSetDef drawLine;
extern const veldra::commands::OptionSetDef drawBox;
extern const veldra::commands::OptionSetDef drawText;
extern const veldra::commands::OptionSetDef drawFill;
extern const veldra::commands::OptionSetDef drawLabels;
extern const veldra::commands::OptionSetDef drawLegendFromExistingFile;
// "Draw Legend Equal Intervals" and "Draw Legend Logarithmic".
extern const veldra::commands::OptionSetDef drawLegendClasses;
extern const veldra::commands::OptionSetDef drawLegendPercentiles;
extern const veldra::commands::OptionSetDef drawLegendUniqueValues;
extern const veldra::commands::OptionSetDef drawLegendQuartiles;
extern const veldra::commands::OptionSetDef drawColorbar;
extern const veldra::commands::OptionSetDef drawBitmap;
extern const veldra::commands::OptionSetDef drawMapPoint;
// "Draw Map Line" and "Draw Map Region".
extern const veldra::commands::OptionSetDef drawMapLine;
}  // namespace option_sets
