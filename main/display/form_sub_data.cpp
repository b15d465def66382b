// Data maps: the features of a map window coloured by the classes of one
// field of a data table.
#include "display/form_sub.h"

#include "display/class_table.h"
#include "display/legend_classes.h"
#include "display/legend_file.h"
#include "display/legend_range.h"
#include "display/mvd_dll.h"

#include "core/error_reporter.h"
#include "core/parameters.h"

#include <exception>

// Classes the field's values into colours and, in a map window only, fills the map's features with
// them; other windows still build the colour table but draw nothing.
void FormSub::DataShow() {
    try {
        const bool map = subWinType_ == QLatin1String("Map");
        // Only a map window loads the field, and a failed load ends the routine before any colour
        // table is built.
        if (map && !DataLoad(DatName, DatField, DataNames, DataValues, DataRowCount)) return;
        bool classed = false;
        if (legend_.layout().ClassifyFromLegend)
            classed = LegendMaxMinOK() && CreateColorTableFrom();
        else if (DatColors.isEmpty()) {
            // With no colour source given, the default classes are used and cannot fail.
            CreateColorTableFromDefaults();
            classed = true;
        } else if (ThisIsALegendFile(DatColors))
            classed = LoadLegendFile(DatColors) && LegendMaxMinOK() && CreateColorTableFrom();
        else
            classed = LoadColorTable(DatColors);
        if (!classed || !map) return;
        DataMap(*mapBox_, DataNames, DataValues, DataRowCount, MapFillStyle);
    } catch (const std::exception &e) {
        // The status bar is refreshed before the message box appears.
        RefreshStatusBar();
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSub.DataShow"));
    }
}
