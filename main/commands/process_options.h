// The option sets of the Process group: every command whose first word is
// "Process" (series, images, statistics, threshold, header, TORVA, import,
// export and reprojection). The rows are the order of the values in the
// parameter text, which the processing library reads, so they are kept here
// in full as data. Three sets have steps of their own: the image algebra
// (one dialog per variable of its equation), the header editor's question
// (pre-filled from the active window, never recorded) and the TORVA set B
// (the temporary directory ends in a backslash).
#pragma once

#include "commands/option_sets.h"
#include "core/parameters.h"
#include "core/seam.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace veldra::commands {

// The sets of the Process group as data (all but the algebra and the header
// editor's question, which are steps of their own).
const std::vector<OptionSetDef> &processOptionSets();

// The display engine's ParseStringForVariable: the next variable name of an
// equation at or after the 1-based `position`, which moves past it; "" when
// none is left. Without a bound parser an equation has no variables.
using VariableParser = std::function<QString(const QString &equation, int32_t &position)>;
inline Seam<VariableParser> variableParser;

// The batch runtime's BatchAppendLine (adds one line to the batch being
// recorded).
using BatchLineAppender = std::function<void(const QString &line)>;
inline Seam<BatchLineAppender> batchLineAppender;

// The image file of the active display window (getWindowSubFilename), or
// nothing when no display window is active.
using ActiveWindowFilename = std::function<std::optional<QString>()>;
inline Seam<ActiveWindowFilename> activeWindowFilename;
// The colour table of the active display window (getWindowSubColorTable), or
// nothing when no display window is active.
inline Seam<ActiveWindowFilename> activeWindowColorTable;

// The file names of the algebra's variables (element k for the k-th
// variable, element 0 unused): the parameter variable `AlgebraName` unless
// a test replaces it with a list of its own.
inline Seam<QStringList *> algebraNames{&AlgebraName};

}  // namespace veldra::commands

// The group procedure of the Process commands; sets SelectResult.
void SelectProcessOptions(const QString &name);
