// Rows of the main toolbar and of the processing toolbar.
#include "shell/toolbar_table.h"

namespace {

using G = ButtonGroup;

// The main toolbar's buttons in display order, which is not the order of their text ids (BatchStop
// 1420 stands before BatchPlay 1410). Separators and groups are set apart: a true separatorBefore
// opens a section at Print, Cut, Redraw, ImageInfo, Point and BatchRecord. So ImageInfo starts a
// new section of its own while it still switches with the ImageView group.
constexpr MainToolButtonDef kMain[] = {
    {"Project", "Open Project", 1013, "MenuFileOpenProject", G::Always, false},
    {"Image", "Open Image", 1006, "MenuFileOpenImage", G::Always, false},
    {"Map", "Open Map", 1007, "ToolbarMap", G::Always, false},
    {"Print", "Print", 1070, "MenuFilePrintCurrentWindow", G::Print, true},
    {"Cut", "Cut", 1110, "MenuEditCut", G::Clipboard, true},
    {"Copy", "Copy", 1115, "MenueditCopy", G::Clipboard, false},
    {"Paste", "Paste", 1120, "MenuEditPaste", G::Clipboard, false},
    {"Redraw", "Redraw", 1240, "MenuViewRedraw", G::ImageView, true},
    {"Fit", "Fit", 1209, "MenuViewZoomImage", G::ImageView, false},
    {"ZoomIn", "Zoom In", 1206, "MenuViewZoomIn", G::ImageView, false},
    {"ZoomOut", "Zoom Out", 1207, "MenuViewZoomOut", G::ImageView, false},
    {"Pan", "Pan", 1220, "MenuViewPanDyn", G::ImageView, false},
    {"ZoomPrevious", "Zoom Previous", 1208, "MenuViewZoomPrevious", G::ImageView, false},
    {"ZoomFeature", "Zoom Feature", 1211, "MenuViewZoomFeature", G::ImageView, false},
    {"ImageInfo", "Image Info", 1505, "MenuToolsImageInfo", G::ImageView, true},
    {"Histogram", "Histogram", 1236, "ToolbarHistogram", G::ImageView, false},
    {"ColorTable", "Color Table", 1510, "ToolbarColorTable", G::ImageView, false},
    {"Point", "Point", 1305, "MenuDrawPoint", G::Draw, true},
    {"Line", "Line", 1310, "MenuDrawLine", G::Draw, false},
    {"Polygon", "Polygon", 1315, "MenuDrawRegion", G::Draw, false},
    {"Rectangle", "Rectangle", 1320, "MenuDrawBox", G::Draw, false},
    {"Text", "Text", 1325, "MenuDrawText", G::Draw, false},
    {"BatchRecord", "Batch Record", 1405, "MenuBatchNew", G::Always, true},
    {"BatchStop", "Batch Stop", 1420, "MenuBatchClose", G::Always, false},
    {"BatchPlay", "Batch Play", 1410, "MenuBatchRun", G::Always, false},
};

// The Series drop-down lists its entries in this array's order, not in the order of their ids:
// Median (1610) stands before Range (1609).
constexpr ProcessToolItemDef kSeries[] = {
    {"SeriesMax", 1606, "Max", "MenuProcessSeriesMax"},
    {"SeriesMin", 1607, "Min", "MenuProcessSeriesMin"},
    {"SeriesAvg", 1608, "Avg", "MenuProcessSeriesAvg"},
    {"SeriesMedian", 1610, "Median", "MenuProcessSeriesMedian"},
    {"SeriesRange", 1609, "Range", "MenuProcessSeriesRange"},
    {"SeriesSum", 1611, "Sum", "MenuProcessSeriesSum"},
    {"SeriesCount", 1612, "Count", "MenuProcessSeriesCount"},
    {"SeriesStddev", 1613, "Stddev", "MenuProcessSeriesStddev"},
    {"SeriesDecloud", 1614, "Decloud", "MenuProcessSeriesDecloud"},
    {"SeriesSlope", 1616, "Slope", "MenuProcessSeriesSlope"},
    {"SeriesMaxDate", 1617, "MaxDate", "MenuProcessSeriesMaxDate"},
    {"SeriesMinDate", 1618, "MinDate", "MenuProcessSeriesMinDate"},
};

// The Images drop-down's entries, shown in this order. Each entry's menuItem names the Process
// menu item that the entry runs.
constexpr ProcessToolItemDef kImages[] = {
    {"ImagesAlgebra", 1626, "Algebra", "MenuProcessImagesAlgebra"},
    {"ImagesCompress", 1627, "Compress", "MenuProcessImagesCompress"},
    {"ImagesWindow", 1628, "Window", "MenuProcessImagesWindow"},
    {"ImagesFilter", 1629, "Filter", "MenuProcessImagesFilter"},
    {"ImagesDifference", 1631, "Difference", "MenuProcessImagesDifference"},
    {"ImagesNew", 1632, "New", "MenuProcessImagesNew"},
    {"ImagesPaste", 1633, "Paste", "MenuProcessImagesPaste"},
    {"ImagesMap", 1634, "Map", "MenuProcessImagesMap"},
    {"ImagesMosaic", 1636, "Mosaic", "MenuProcessImagesMosaic"},
};

// The Stats drop-down's entries; as in kSeries, display order is not id order (Median 1645
// precedes Stddev 1644).
constexpr ProcessToolItemDef kStats[] = {
    {"StatsMax", 1641, "Max", "MenuProcessStatsMax"},
    {"StatsMin", 1642, "Min", "MenuProcessStatsMin"},
    {"StatsAvg", 1643, "Avg", "MenuProcessStatsAvg"},
    {"StatsMedian", 1645, "Median", "MenuProcessStatsMedian"},
    {"StatsStddev", 1644, "Stddev", "MenuProcessStatsStddev"},
    {"StatsRange", 1646, "Range", "MenuProcessStatsRange"},
    {"StatsCount", 1647, "Count", "MenuProcessStatsCount"},
};

// The Header drop-down has two entries; its menuItem names are used exactly as written here.
constexpr ProcessToolItemDef kHeader[] = {
    {"HeaderEdit", 1651, "Edit", "menuProcessHeaderEdit"},
    {"HeaderChangeValue", 1652, "Change", "menuProcessHeaderChangeValue"},
};

// The TORVA drop-down's default texts carry their step numbers in the text itself, so the order of
// the rows and the wording must be kept in agreement.
constexpr ProcessToolItemDef kTorva[] = {
    {"TORVAAutomatic", 1656, "Automatic", "MenuProcessTorvaAutomatic"},
    {"TORVAAssisted", 1658, "Assisted", "MenuProcessTorvaAssisted"},
    {"TORVAStep1", 1659, "Step 1.Ratio File", "MenuProcessTorvaRatioFile"},
    {"TORVAStep2", 1661, "Step 2.Grid", "MenuProcessTorvaGrid"},
    {"TORVAStep3", 1662, "Step3. Image", "MenuProcessTorvaImage"},
};

// Each button's caption id is one below the id of its first entry (1605 and 1606, through 1655 and
// 1656). Each items span takes its length from its array, so adding a row to an entry table
// lengthens that drop-down with no count to update.
constexpr ProcessToolButtonDef kProcess[] = {
    {"Series", 1605, kSeries},
    {"Images", 1625, kImages},
    {"Stats", 1640, kStats},
    {"Header", 1650, kHeader},
    {"TORVA", 1655, kTorva},
};

}  // namespace

// The span views a static constexpr array, so it stays valid for the whole run and callers may
// keep it.
std::span<const MainToolButtonDef> MainToolButtons() { return kMain; }
// Like MainToolButtons, this returns a view over static data, and each button's items span points
// into the static entry tables.
std::span<const ProcessToolButtonDef> ProcessToolButtons() { return kProcess; }
