// The split table: for each command that a display window carries out (and a
// few more handed to a window), the fields of its parameter text in order.
#include "split_params.h"

namespace veldra::commands {

namespace {

using S = SplitStep;
// Each helper builds one SplitStep of its kind for field n, read into the variable named by key.
S txt(int n, const char *key) { return {S::Text, n, key}; }
S num(int n, const char *key) { return {S::Int, n, key}; }
S byte(int n, const char *key) { return {S::Byte, n, key}; }
S single(int n, const char *key) { return {S::Single, n, key}; }
S yesNo(int n, const char *key) { return {S::YesNo, n, key}; }
// Field number 0: no field is read; key takes the value of the variable named by from.
S copy(const char *key, const char *from) { return {S::Copy, 0, key, from}; }
S clear(const char *key) { return {S::Clear, 0, key}; }
// The coordinate pairs starting at field k; no variable key.
S coords(int k) { return {S::Coords, k}; }
// Same as txt except for the final flag, which is set to true.
S imageWindow(int n, const char *key) { return {S::Text, n, key, nullptr, true}; }

// Builds the table once. Shared field lists are reused by several entries, and each entry maps
// every name in its list to the same steps.
std::vector<SplitLayout> buildLayouts() {
    // Shared by "File Open Image" and "File Retrieve Image": three names in fields 1 to 3, then
    // the four corners in fields 4 to 7.
    const std::vector<S> imageFields = {txt(1, "ImgName"),
                                        txt(2, "DifName"),
                                        txt(3, "ClrName"),
                                        imageWindow(4, "ImgX1"),
                                        imageWindow(5, "ImgY1"),
                                        imageWindow(6, "ImgX2"),
                                        imageWindow(7, "ImgY2")};
    // Numbered from 2 so they follow a name in field 1; the map, shape and vector entries put
    // their own name first.
    const std::vector<S> mapStyle4 = {
        num(2, "MapLineColor"), num(3, "MapLineStyle"), num(4, "MapFillColor"), num(5, "MapFillStyle")};
    // head is taken by value, so the shared lists stay unchanged. For example,
    // with(with({MapName}, mapStyle4), {6,7,8}) gives fields 1 to 8 in order.
    auto with = [](std::vector<S> head, const std::vector<S> &tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Used by three legend commands; "Draw Legend Quartiles" lists the same fields without
    // NrOfCategories, so its fields run 1 to 7.
    const std::vector<S> legendIntervals = {num(1, "NrOfCategories"),
                                            txt(2, "LegDataMin"),
                                            txt(3, "LegDataMax"),
                                            txt(4, "ClrScheme"),
                                            txt(5, "LegRange"),
                                            txt(6, "TextFont"),
                                            num(7, "TextColor"),
                                            coords(8)};
    // Shared by "Draw Map Line" and "Draw Map Region"; "Draw Map Point" has point fields in place
    // of the line ones.
    const std::vector<S> mapLine = {txt(1, "MapName"),
                                    num(2, "LineColor"),
                                    num(3, "LineStyle"),
                                    txt(4, "MapPriFeature"),
                                    txt(5, "MapSecFeature"),
                                    yesNo(6, "MapAppend"),
                                    coords(7)};
    // Entries with empty step lists are commands that take no fields. findSplitLayout stops at the
    // first entry naming a command, so if a name were listed twice only the earlier entry would
    // count. "File Open Data" is the only entry that sets the third member. "Window Select" builds
    // its DirectInt step inline because no helper makes one.
    return {
        {{"Project Init"}, {}},
        {{"File New Project", "File New Bitmap",   "File New Text",   "File Close",         "File Print Setup",
          "File Exit",        "Edit Undo",         "Edit Cut",        "Edit Copy",          "Edit Paste",
          "Edit Delete",      "Edit Erase",        "View Cursor",     "View Zoom In",       "View Zoom Out",
          "View Pan Dynamic", "View Zoom Feature", "View Zoom Image", "View Zoom Previous", "View Zoom Map",
          "View Pan Up",      "View Pan Down",     "View Pan Left",   "View Pan Right",     "View Redraw"},
         {}},
        {{"File Open Data"}, {}, true},
        {{"File Open Project"}, {txt(1, "PrjName"), num(2, "PrjWindowsAcross"), num(3, "PrjWindowsDown")}},
        {{"File Open Image", "File Retrieve Image"}, imageFields},
        {{"File Open Map", "File Retrieve Map"},
         with(with({txt(1, "MapName")}, mapStyle4), {txt(6, "DatName"), txt(7, "DatField"), txt(8, "DatColors")})},
        {{"File Open ArcInfo Gen", "File Retrieve ArcInfo Gen"},
         {txt(1, "GenName"), copy("MapName", "GenName"), num(2, "MapLineColor"), num(3, "MapLineStyle")}},
        {{"File Open ArcView Shape", "File Retrieve ArcView Shape"},
         with({txt(1, "ShpName"), copy("MapName", "ShpName")}, mapStyle4)},
        {{"File Open Idrisi Vector", "File Retrieve Idrisi Vector"},
         with({txt(1, "VecName"), copy("MapName", "VecName")}, mapStyle4)},
        {{"File Open Bitmap"},
         {txt(1, "BmpName"),
          num(2, "BmpX1"),
          num(3, "BmpY1"),
          num(4, "BmpX2"),
          num(5, "BmpY2"),
          single(6, "BmpGeoX1"),
          single(7, "BmpGeoY1"),
          single(8, "BmpGeoX2"),
          single(9, "BmpGeoY2")}},
        {{"File Retrieve Bitmap"},
         {txt(1, "BmpName"), num(2, "BmpX1"), num(3, "BmpY1"), num(4, "BmpX2"), num(5, "BmpY2")}},
        {{"File Open Text", "File Retrieve Text"}, {txt(1, "TxtName")}},
        {{"File Open Table"}, {txt(1, "DatName")}},
        {{"File Open Idrisi Image", "File Retrieve Idrisi Image"},
         {txt(1, "IdrName"), clear("ImgName"), clear("DifName"), clear("ClrName")}},
        {{"File Open Erdas Image", "File Retrieve Erdas Image"},
         {txt(1, "ErdName"), num(2, "ErdasRedBand"), num(3, "ErdasGrnBand"), num(4, "ErdasBluBand")}},
        {{"File Open Film"}, {txt(1, "FilmName")}},
        {{"File New Map", "View Zoom Lat/Long"}, {txt(1, "Lat1"), txt(2, "Lon1"), txt(3, "Lat2"), txt(4, "Lon2")}},
        {{"File Save Project"}, {txt(1, "PrjName")}},
        {{"File Save Bitmap"}, {txt(1, "BmpName"), byte(2, "BmpCompress")}},
        {{"File Save Text"}, {txt(1, "TxtName")}},
        {{"File Print Current Window", "File Print All Windows"}, {num(1, "PrintWidth")}},
        {{"View Graph Image Series"}, {txt(1, "ListName")}},
        {{"View Graph Map Data"}, {txt(1, "StatsFile")}},
        {{"View Graph Data Row"}, {txt(1, "DatName"), txt(2, "DatRow")}},
        {{"View Graph Data Column"}, {txt(1, "DatName"), txt(2, "DatCol")}},
        {{"View Graph Histogram"}, {txt(1, "ImgName"), txt(2, "DifName")}},
        {{"Draw Point"}, {num(1, "PointColor"), num(2, "PointSize"), num(3, "PointStyle"), coords(4)}},
        {{"Draw Line", "Draw Region"}, {num(1, "LineColor"), num(2, "LineStyle"), coords(3)}},
        {{"Draw Box"},
         {num(1, "LineColor"), num(2, "LineStyle"), num(3, "FloodColor"), num(4, "FloodStyle"), coords(5)}},
        {{"Draw Text"}, {txt(1, "TextFont"), num(2, "TextColor"), txt(3, "TextString"), coords(4)}},
        {{"Draw Fill"}, {num(1, "LineColor"), num(2, "FloodColor"), num(3, "FloodStyle"), coords(4)}},
        {{"Draw Labels"},
         {txt(1, "MapName"), txt(2, "DatName"), txt(3, "DatField"), txt(4, "TextFont"), num(5, "TextColor")}},
        // The file also goes to DatColors, which the legend is drawn from: a
        // replay then draws the legend the first drawing drew, whatever an
        // earlier command of the list left in DatColors.
        {{"Draw Legend From Existing File"},
         {txt(1, "ClrName"), copy("DatColors", "ClrName"), txt(2, "TextFont"), num(3, "TextColor"), coords(4)}},
        {{"Draw Legend Equal Intervals", "Draw Legend Percentiles", "Draw Legend Logarithmic"}, legendIntervals},
        {{"Draw Legend Quartiles"},
         {txt(1, "LegDataMin"),
          txt(2, "LegDataMax"),
          txt(3, "ClrScheme"),
          txt(4, "LegRange"),
          txt(5, "TextFont"),
          num(6, "TextColor"),
          coords(7)}},
        {{"Draw Legend Unique Values"}, {txt(1, "ClrScheme"), txt(2, "TextFont"), num(3, "TextColor"), coords(4)}},
        {{"Draw Colorbar"},
         {txt(1, "ClrName"),
          txt(2, "TextFont"),
          num(3, "TextColor"),
          single(4, "ColorTableImageMin"),
          single(5, "ColorTableImageMax"),
          coords(6)}},
        {{"Draw Bitmap"}, {txt(1, "BmpName"), coords(2)}},
        {{"Draw Map Point"},
         {txt(1, "MapName"),
          num(2, "PointColor"),
          num(3, "PointSize"),
          num(4, "PointStyle"),
          txt(5, "MapPriFeature"),
          txt(6, "MapSecFeature"),
          yesNo(7, "MapAppend"),
          coords(8)}},
        {{"Draw Map Line", "Draw Map Region"}, mapLine},
        {{"Batch Edit", "Batch Play"}, {txt(1, "BatName")}},
        {{"Options Define Window Size"},
         {txt(1, "SubWinMaximize"),
          num(2, "SubWinWidth"),
          num(3, "SubWinHeight"),
          num(4, "SubWinX1"),
          num(5, "SubWinY1"),
          num(6, "SubWinX2"),
          num(7, "SubWinY2")}},
        {{"Process Header Edit"}, {txt(1, "ImgName")}},
        {{"Process Header Change Value"}, {txt(1, "ImgName"), txt(2, "HdrVariableName"), txt(3, "HdrVariableValue")}},
        {{"Window Select"}, {{S::DirectInt, 1, "WindowSelect"}}},
        {{"Window Define"}, {num(1, "WindowAcross"), num(2, "WindowDown")}},
    };
}

}  // namespace

// Built on the first call; C++ initialises the function-local static once. The returned reference
// stays valid for the rest of the run.
const std::vector<SplitLayout> &splitLayouts() {
    static const std::vector<SplitLayout> layouts = buildLayouts();
    return layouts;
}

// Linear scan over every entry and every name, using a case-sensitive exact match. "Project Init"
// finds its entry with no steps, while a name in no entry gives null.
const SplitLayout *findSplitLayout(const QString &name) {
    for (const SplitLayout &layout : splitLayouts())
        for (const char *n : layout.names)
            if (name == QLatin1String(n)) return &layout;
    return nullptr;
}

}  // namespace veldra::commands
