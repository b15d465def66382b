// The option sets of the colour-table and legend editors. The editors call
// these directly (not through SelectOptions): each sets the current command,
// fixes whether row 0 must name an existing file, lets the parameter dialog
// fill the variables (always the dialog: a playing batch's line never
// answers these and a recording never takes them) and saves the set's keys
// when saving is due. SelectResult is left alone.
#pragma once

#include <QString>

// "File Open Color Table", "Ranges Images Equal Intervals", ... "Ranges User
// Unique Values" (exact names). True when the user confirmed; false when
// cancelled, refused or the name is unknown (reported with text 8363).
bool SelectColorTableOptions(const QString &name);

// "File Open Legend File".
bool SelectLegendFileOptions(const QString &name);

// The help topics of the colour-table editor's File Open and Ranges items,
// which their dialogs share.
constexpr int kHelpColourTableOpen = 7101;
constexpr int kHelpRangesImagesIntervals = 7102;
constexpr int kHelpRangesImagesQuantiles = 7103;
constexpr int kHelpRangesImagesValues = 7104;
constexpr int kHelpRangesMapsIntervals = 7105;
constexpr int kHelpRangesMapsValues = 7106;
constexpr int kHelpRangesMapsPercentiles = 7107;
constexpr int kHelpRangesMapsQuartiles = 7108;
constexpr int kHelpRangesMapsLogarithmic = 7109;
constexpr int kHelpRangesUserIntervals = 7110;
constexpr int kHelpRangesUserValues = 7111;
constexpr int kHelpLegendFileOpen = 7201;
