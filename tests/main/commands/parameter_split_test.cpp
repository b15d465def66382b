// The split of each command's parameter text by the rows of its option set,
// on the program's own parameter variables.
#include "commands/option_sets.h"
#include "commands/param_ref.h"
#include "commands/parameter_lookup.h"
#include "commands/split_params.h"

#include "command_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// One variable to check after a split: its key, read back through textOf, and the text it must
// hold.
struct Expect {
    const char *key;
    const char *text;  // the variable's text after the split
};

// A command name and its parameter text, the variables it must set, and the BatchMode in force
// during the split, which is 0 unless given.
struct Case {
    const char *name;
    const char *parameters;
    std::vector<Expect> expected;
    int16_t batchMode = 0;
};

// Adds nothing to CommandBench.
class SplitLayouts : public CommandBench {};

// Reads a variable's text by key; a key with no variable yields "<no variable>", which matches
// none of the expected texts, so the case fails.
QString textOf(const char *key) {
    const auto ref = parameterVariable(QString::fromLatin1(key));
    return ref ? paramText(*ref) : QStringLiteral("<no variable>");
}

}  // namespace

// Each case splits one command's parameter text and checks only the variables it lists; other
// variables the split may set are left unchecked.
TEST_F(SplitLayouts, EveryLayoutSetsItsVariablesInOrder) {
    // Some cases pin rounding and defaults: "75.5" becomes BmpCompress "76" but PrintWidth "4.5"
    // becomes "4"; Window Define's "," sets both counts to "0"; Draw Line's "10,20,30" after
    // colour and style leaves "10,20", and an empty first coordinate leaves ""; Draw Map's flag
    // becomes "Y" for "yes" and "N" for "N" or "x"; Draw Legend Quartiles sets NrOfCategories to
    // "5" with no such value typed; and File Retrieve Bitmap leaves BmpGeoX1 at "0".
    const std::vector<Case> cases = {
        {"File Open Project", "p.prj,2,3", {{"PrjName", "p.prj"}, {"PrjWindowsAcross", "2"}, {"PrjWindowsDown", "3"}}},
        {"File Retrieve Image",
         "a.img,b.img,c.clr,1,2,3,4",
         {{"ImgName", "a.img"}, {"DifName", "b.img"}, {"ClrName", "c.clr"}, {"ImgX1", "1"}, {"ImgY2", "4"}},
         2},
        {"File Open Map",
         "m.bna,1,2,3,4,d.csv,NDVI,c.clr",
         {{"MapName", "m.bna"},
          {"MapLineColor", "1"},
          {"MapLineStyle", "2"},
          {"MapFillColor", "3"},
          {"MapFillStyle", "4"},
          {"DatName", "d.csv"},
          {"DatField", "NDVI"},
          {"DatColors", "c.clr"}}},
        {"File Retrieve ArcInfo Gen",
         "g.gen,5,6",
         {{"GenName", "g.gen"}, {"MapName", "g.gen"}, {"MapLineColor", "5"}, {"MapLineStyle", "6"}}},
        {"File Open ArcView Shape",
         "s.shp,1,2,3,4",
         {{"ShpName", "s.shp"}, {"MapName", "s.shp"}, {"MapFillStyle", "4"}}},
        {"File Retrieve Idrisi Vector",
         "v.vec,7,8,9,6",
         {{"VecName", "v.vec"}, {"MapName", "v.vec"}, {"MapLineColor", "7"}, {"MapFillColor", "9"}}},
        {"File Open Bitmap",
         "b.bmp,1,2,3,4,100.5,200,-3,0.25",
         {{"BmpName", "b.bmp"},
          {"BmpX1", "1"},
          {"BmpY2", "4"},
          {"BmpGeoX1", "100.5"},
          {"BmpGeoY1", "200"},
          {"BmpGeoX2", "-3"},
          {"BmpGeoY2", "0.25"}}},
        {"File Retrieve Bitmap",
         "r.bmp,5,6,7,8,100",
         {{"BmpName", "r.bmp"}, {"BmpX1", "5"}, {"BmpY2", "8"}, {"BmpGeoX1", "0"}}},
        {"File Open Text", "t.txt", {{"TxtName", "t.txt"}}},
        {"File Retrieve Text", "u.txt", {{"TxtName", "u.txt"}}},
        {"File Open Table", "d.csv", {{"DatName", "d.csv"}}},
        {"File Open Idrisi Image", "i.img", {{"IdrName", "i.img"}, {"ImgName", ""}, {"DifName", ""}, {"ClrName", ""}}},
        {"File Open Erdas Image",
         "e.lan,4,3,2",
         {{"ErdName", "e.lan"}, {"ErdasRedBand", "4"}, {"ErdasGrnBand", "3"}, {"ErdasBluBand", "2"}}},
        {"File Open Film", "f.lst", {{"FilmName", "f.lst"}}},
        {"File New Map", "1.5,-2,3,4", {{"Lat1", "1.5"}, {"Lon1", "-2"}, {"Lat2", "3"}, {"Lon2", "4"}}},
        {"View Zoom Lat/Long", " 10 ,20,30,40", {{"Lat1", " 10 "}, {"Lon2", "40"}}},
        {"File Save Project", "s.prj", {{"PrjName", "s.prj"}}},
        {"File Save Bitmap", "b.jpg,75.5", {{"BmpName", "b.jpg"}, {"BmpCompress", "76"}}},
        {"File Save Text", "s.txt", {{"TxtName", "s.txt"}}},
        {"File Print Current Window", "6", {{"PrintWidth", "6"}}},
        {"File Print All Windows", "4.5", {{"PrintWidth", "4"}}},
        {"View Graph Image Series", "l.lst", {{"ListName", "l.lst"}}},
        {"View Graph Map Data", "s.sta", {{"StatsFile", "s.sta"}}},
        {"View Graph Data Row", "d.csv,KENYA", {{"DatName", "d.csv"}, {"DatRow", "KENYA"}}},
        {"View Graph Data Column", "d.csv,RAIN", {{"DatName", "d.csv"}, {"DatCol", "RAIN"}}},
        {"View Graph Histogram", "a.img,b.img", {{"ImgName", "a.img"}, {"DifName", "b.img"}}},
        {"Draw Point",
         "1,10,3,5,6,7,8",
         {{"PointColor", "1"}, {"PointSize", "10"}, {"PointStyle", "3"}, {"DrawCoords", "5,6,7,8"}}},
        {"Draw Line", "3,0,10,20,30,40", {{"LineColor", "3"}, {"LineStyle", "0"}, {"DrawCoords", "10,20,30,40"}}},
        {"Draw Line", "3,0,10,20,30", {{"DrawCoords", "10,20"}}},
        {"Draw Line", "3,0,,20,30,40", {{"DrawCoords", ""}}},
        {"Draw Region", "2,1,0,0,10,10", {{"LineColor", "2"}, {"LineStyle", "1"}, {"DrawCoords", "0,0,10,10"}}},
        {"Draw Box",
         "1,2,3,4,10,20,30,40",
         {{"LineColor", "1"},
          {"LineStyle", "2"},
          {"FloodColor", "3"},
          {"FloodStyle", "4"},
          {"DrawCoords", "10,20,30,40"}}},
        {"Draw Text",
         "Arial/8/,5,Hello,10,20",
         {{"TextFont", "Arial/8/"}, {"TextColor", "5"}, {"TextString", "Hello"}, {"DrawCoords", "10,20"}}},
        {"Draw Fill",
         "1,2,3,4,5",
         {{"LineColor", "1"}, {"FloodColor", "2"}, {"FloodStyle", "3"}, {"DrawCoords", "4,5"}}},
        {"Draw Labels",
         "m.bna,d.csv,NDVI,F/8/,7",
         {{"MapName", "m.bna"}, {"DatName", "d.csv"}, {"DatField", "NDVI"}, {"TextFont", "F/8/"}, {"TextColor", "7"}}},
        {"Draw Legend From Existing File",
         "l.clr,F/8/,3,1,2",
         {{"ClrName", "l.clr"},
          {"DatColors", "l.clr"},
          {"TextFont", "F/8/"},
          {"TextColor", "3"},
          {"DrawCoords", "1,2"}}},
        {"Draw Legend Percentiles",
         "6,0,100,3 Red to Green,1 FULL,F/8/,2,5,6",
         {{"NrOfCategories", "6"},
          {"LegDataMin", "0"},
          {"LegDataMax", "100"},
          {"ClrScheme", "3 Red to Green"},
          {"LegRange", "1 FULL"},
          {"TextFont", "F/8/"},
          {"TextColor", "2"},
          {"DrawCoords", "5,6"}}},
        {"Draw Legend Equal Intervals", "7,,,1,2,F,1", {{"NrOfCategories", "7"}, {"DrawCoords", ""}}},
        {"Draw Legend Logarithmic", "3", {{"NrOfCategories", "3"}}},
        {"Draw Legend Quartiles",
         "0,100,3,1,F/8/,2,5,6",
         {{"NrOfCategories", "5"},
          {"LegDataMin", "0"},
          {"LegDataMax", "100"},
          {"TextColor", "2"},
          {"DrawCoords", "5,6"}}},
        {"Draw Legend Unique Values",
         "4 Red to Blue,F/8/,2,5,6",
         {{"ClrScheme", "4 Red to Blue"}, {"TextColor", "2"}, {"DrawCoords", "5,6"}}},
        {"Draw Colorbar",
         "c.clr,F/8/,1,0,255.5,5,6",
         {{"ClrName", "c.clr"}, {"ColorTableImageMin", "0"}, {"ColorTableImageMax", "255.5"}, {"DrawCoords", "5,6"}}},
        {"Draw Bitmap", "b.bmp,1,2", {{"BmpName", "b.bmp"}, {"DrawCoords", "1,2"}}},
        {"Draw Map Point",
         "m.bna,1,2,3,p,s,yes,5,6",
         {{"MapName", "m.bna"},
          {"PointStyle", "3"},
          {"MapPriFeature", "p"},
          {"MapSecFeature", "s"},
          {"MapAppend", "Y"},
          {"DrawCoords", "5,6"}}},
        {"Draw Map Line", "m.bna,1,2,p,s,N,1,2", {{"LineStyle", "2"}, {"MapAppend", "N"}, {"DrawCoords", "1,2"}}},
        {"Draw Map Region", "m.bna,1,2,p,s,x,1,2", {{"MapAppend", "N"}}},
        {"Batch Edit", "e.cmd", {{"BatName", "e.cmd"}}},
        {"Batch Play", "p.cmd", {{"BatName", "p.cmd"}}},
        {"Options Define Window Size",
         "Yes,300,200,1,2,3,4",
         {{"SubWinMaximize", "Yes"}, {"SubWinWidth", "300"}, {"SubWinHeight", "200"}, {"SubWinY2", "4"}}},
        {"Process Header Edit", "h.img", {{"ImgName", "h.img"}}},
        {"Process Header Change Value",
         "h.img,Title,New title",
         {{"ImgName", "h.img"}, {"HdrVariableName", "Title"}, {"HdrVariableValue", "New title"}}},
        {"Window Select", "2", {{"WindowSelect", "2"}}},
        {"Window Define", ",", {{"WindowAcross", "0"}, {"WindowDown", "0"}}},
    };
    // Several layouts write one typed value into two variables, as GenName and MapName from
    // "g.gen", and File Open Idrisi Image empties ImgName, DifName and ClrName.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " \"" << c.parameters << "\"");
        // Every case starts from fresh parameters and preferences, so no value from an earlier
        // case can satisfy an expectation.
        InitParameters();
        InitPreferences(Preferences);
        reports().clear();
        // Only File Retrieve Image runs with a BatchMode other than 0.
        BatchMode = c.batchMode;
        GetOptionsParameters(CommandCallOf(c.name, c.parameters));
        // No split may raise a report.
        EXPECT_TRUE(reports().empty());
        for (const Expect &e : c.expected) EXPECT_EQ(textOf(e.key), QString::fromLatin1(e.text)) << e.key;
    }
}

// Walks every command record that has an option set and checks that each key its rows or its split
// clears name resolves to a parameter variable.
TEST_F(SplitLayouts, EveryVariableTheSplitWritesExists) {
    for (const CommandRecord &record : *commandTable) {
        if (!record.fields) continue;
        SCOPED_TRACE(record.name ? record.name : "(no name)");
        for (const OptionRowDef &row : record.fields->rows) {
            // Each row must name a variable, either directly or as the first of a pair.
            EXPECT_TRUE(row.key || row.pairKeys[0]);
            // Null entries are skipped, so a row without a pair or an extra key still passes.
            for (const char *key : {row.key, row.pairKeys[0], row.pairKeys[1], row.alsoKey})
                if (key) {
                    EXPECT_TRUE(parameterVariable(key).has_value()) << key;
                }
        }
        for (const char *key : record.fields->splitClears) EXPECT_TRUE(parameterVariable(key).has_value()) << key;
    }
}

}  // namespace VELDRA_TEST_FILE
