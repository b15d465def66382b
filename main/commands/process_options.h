// The option sets of the Process commands (series, images, statistics,
// threshold, header, TORVA, import, export and reprojection). The rows are the order of the values in the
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

// The display engine's ParseStringForVariable: the next variable name of an
// equation at or after the 1-based `position`, which moves past it; "" when
// none is left. Without a bound parser an equation has no variables.
using VariableParser = std::function<QString(const QString &equation, int32_t &position)>;
inline Seam<VariableParser> variableParser;

// The batch runtime's BatchAppendLine (adds one line to the batch being
// recorded).
using BatchLineAppender = std::function<void(const QString &line)>;
inline Seam<BatchLineAppender> batchLineAppender;

// Spreads the command list of the active display window into the parameter
// variables and answers its image file (WindowExecutor::getWindowSubFilename);
// nothing, and no variable set, when no display window is active.
using ActiveWindowSpread = std::function<std::optional<QString>()>;
inline Seam<ActiveWindowSpread> spreadActiveWindowFile;
// The same, answering the window's colour table
// (WindowExecutor::getWindowSubColorTable).
inline Seam<ActiveWindowSpread> spreadActiveWindowColorTable;

// The file names of the algebra's variables (element k for the k-th
// variable, element 0 unused): the parameter variable `AlgebraName` unless
// a test replaces it with a list of its own.
inline Seam<QStringList *> algebraNames{&AlgebraName};

}  // namespace veldra::commands

namespace option_sets {
// The sets of the Process commands (the series of a list share one, the
// statistics another).
extern const veldra::commands::OptionSetDef processSeries;
extern const veldra::commands::OptionSetDef processSeriesMultiplied;
extern const veldra::commands::OptionSetDef processSeriesDecloud;
extern const veldra::commands::OptionSetDef processImagesAlgebra;
extern const veldra::commands::OptionSetDef processImagesCompress;
extern const veldra::commands::OptionSetDef processImagesWindow;
extern const veldra::commands::OptionSetDef processImagesFilter;
extern const veldra::commands::OptionSetDef processImagesDifference;
extern const veldra::commands::OptionSetDef processImagesNew;
extern const veldra::commands::OptionSetDef processImagesPaste;
extern const veldra::commands::OptionSetDef processImagesMap;
extern const veldra::commands::OptionSetDef processStats;
extern const veldra::commands::OptionSetDef processThreshold;
extern const veldra::commands::OptionSetDef processHeaderEdit;
extern const veldra::commands::OptionSetDef processHeaderChangeValue;
extern const veldra::commands::OptionSetDef processTorvaAutomaticA;
extern const veldra::commands::OptionSetDef processTorvaAutomaticB;
extern const veldra::commands::OptionSetDef processTorvaAssisted;
extern const veldra::commands::OptionSetDef processTorvaRatioFile;
extern const veldra::commands::OptionSetDef processTorvaGrid;
extern const veldra::commands::OptionSetDef processTorvaImage;
extern const veldra::commands::OptionSetDef processImportOrbLuts;
extern const veldra::commands::OptionSetDef processImportAsciiImage;
extern const veldra::commands::OptionSetDef processImportBinaryImage;
extern const veldra::commands::OptionSetDef processImportErdasImage;
extern const veldra::commands::OptionSetDef processImportErdasTrailer;
extern const veldra::commands::OptionSetDef processImportIdrisiImage;
extern const veldra::commands::OptionSetDef processImportIdrisiVector;
extern const veldra::commands::OptionSetDef processImportIdrisiPalette;
extern const veldra::commands::OptionSetDef processImportSurferPlot;
extern const veldra::commands::OptionSetDef processImportSurferGrid;
extern const veldra::commands::OptionSetDef processImportArcViewShape;
extern const veldra::commands::OptionSetDef processExportAsciiImage;
extern const veldra::commands::OptionSetDef processExportBinaryImage;
extern const veldra::commands::OptionSetDef processExportErdasImage;
extern const veldra::commands::OptionSetDef processExportIdrisiImage;
extern const veldra::commands::OptionSetDef processExportIdrisiVector;
extern const veldra::commands::OptionSetDef processExportIdrisiPalette;
extern const veldra::commands::OptionSetDef processExportSurferGrid;
extern const veldra::commands::OptionSetDef processExportSurferBlank;
extern const veldra::commands::OptionSetDef processExportArcViewShape;
extern const veldra::commands::OptionSetDef processReproject;
}  // namespace option_sets
