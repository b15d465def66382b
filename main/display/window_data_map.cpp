/*
 * In a map window DataShow loads one table field, builds the class table from one of four sources,
 * then paints the features by class. Outside a map window it only builds the class table, and an
 * exception is reported after the status bar is refreshed.
 */
#include "display/window_data_map.h"

#include "display/class_table.h"
#include "display/legend_classes.h"
#include "display/legend_file.h"
#include "display/legend_range.h"
#include "display/mvd_dll.h"

#include "core/error_reporter.h"
#include "core/parameters.h"

#include <exception>

void WindowDataMap::DataShow() {
    try {
        const bool map = identity_.SubWinType == QLatin1String("Map");
        // A failed load ends the call before any class table is built.
        if (map && !DataLoad(DatName, DatField, DataNames, DataValues, dataRowCount_)) return;
        bool classed = false;
        if (legend_.ClassifyFromLegend)
            classed = LegendMaxMinOK() && CreateColorTableFrom();
        else if (DatColors.isEmpty()) {
            CreateColorTableFromDefaults();
            classed = true;
        } else if (ThisIsALegendFile(DatColors))
            classed = LoadLegendFile(DatColors) && LegendMaxMinOK(DatColors) && CreateColorTableFrom();
        else
            classed = LoadColorTable(DatColors);
        // Painting needs both a built class table and a map window.
        if (!classed || !map) return;
        DataMap(picture_, DataNames, DataValues, dataRowCount_, MapFillStyle);
    } catch (const std::exception &e) {
        RefreshStatusBar();
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSub.DataShow"));
    }
}
