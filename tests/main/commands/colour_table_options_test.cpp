// The option sets of the colour-table and legend editors.
#include "commands/colour_table_options.h"
#include "commands/picker_choices.h"
#include "commands/process_options.h"

#include "command_fixture.h"

#include "core/parameters.h"

#include <QStringList>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// Uses the bench as it is: the scripted dialog, the cleared settings store and the recorder.
class EditorSets : public CommandBench {};

// One editor set as the scripted dialog should find it: the visible prompts in row order, the type
// of each leading row, the keys that must be in the store afterwards, the first-row-is-file flag
// and the help context.
struct SetCase {
    const char *name;
    QStringList prompts;
    std::vector<OptionTypeCode> types;
    QStringList savedKeys;
    bool firstRowIsFile;
    int help;
    bool fields;  // FieldListKind "Fields"
};

// The shared start of the count prompts; the bracketed range that follows differs by set.
const QString kCount = QStringLiteral("Number of categories");

TEST_F(EditorSets, TheTwelveSets) {
    // The seven map rows; the other map sets are built from them by the edits below.
    const QStringList mapRows = {"Data File",
                                 "Data Field",
                                 kCount + " [2-255]",
                                 "Min value (optional)",
                                 "Max value (optional)",
                                 "Legend Range (1 FULL or 2 UPPER)",
                                 "Scale factor (10, 100, 1000, etc.)"};
    const std::vector<OptionTypeCode> mapTypes = {
        ExistFileType, CropType, IntegerType, DataMinType, DataMaxType, StringType, StringType};
    // Percentiles cap the count at 100 instead of 255.
    QStringList percentileRows = mapRows;
    percentileRows[2] = kCount + " [2-100]";
    QStringList intervalRows = mapRows;
    // Equal intervals put the count row first, ahead of the file and field, so the types move the
    // same way.
    intervalRows.move(2, 0);
    std::vector<OptionTypeCode> intervalTypes = {
        IntegerType, ExistFileType, CropType, DataMinType, DataMaxType, StringType, StringType};
    QStringList quartileRows = mapRows;
    // Quartiles drop the count row altogether, from both the prompts and the types.
    quartileRows.removeAt(2);
    std::vector<OptionTypeCode> quartileTypes = mapTypes;
    quartileTypes.erase(quartileTypes.begin() + 2);
    const QStringList imageRows = {"Number of colors (1-255)", "Image file", "Difference image (optional)"};
    const QStringList userRows = {"Min value (optional)", "Max value (optional)", "Interval"};
    const std::vector<OptionTypeCode> userTypes = {RealType, RealType, RealType};
    const QStringList userKeys = {"ColorTableDataMin", "ColorTableDataMax", "ColorTableInterval"};
    const QStringList mapKeys = {
        "DatName", "DatField", "ColorTableNumColors", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"};
    // Twelve sets: the colour-table file open, three image sets, five map sets, two user sets and
    // the legend file open; each must save only its own keys.
    const SetCase cases[] = {
        {"File Open Color Table",
         {"Color table name", "Image file"},
         {ExistFileType, ExistFileType},
         {"ClrName", "ImgName"},
         true,
         kHelpColourTableOpen,
         false},
        {"Ranges Images Equal Intervals",
         imageRows,
         {IntegerType, ExistFileType, ExistFileType},
         {"ColorTableNumColors", "ImgName", "DifName"},
         false,
         kHelpRangesImagesIntervals,
         false},
        {"Ranges Images Equal Quantiles",
         imageRows,
         {IntegerType, ExistFileType, ExistFileType},
         {"ColorTableNumColors", "ImgName", "DifName"},
         false,
         kHelpRangesImagesQuantiles,
         false},
        {"Ranges Images Unique Values",
         imageRows.mid(1),
         {ExistFileType, ExistFileType},
         {"ImgName", "DifName"},
         false,
         kHelpRangesImagesValues,
         false},
        {"Ranges Maps Equal Intervals",
         intervalRows,
         intervalTypes,
         {"ColorTableNumColors", "DatName", "DatField", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"},
         false,
         kHelpRangesMapsIntervals,
         true},
        {"Ranges Maps Unique Values",
         mapRows.mid(0, 2),
         {ExistFileType, CropType},
         {"DatName", "DatField"},
         false,
         kHelpRangesMapsValues,
         true},
        {"Ranges Maps Percentiles", percentileRows, mapTypes, mapKeys, false, kHelpRangesMapsPercentiles, true},
        {"Ranges Maps Quartiles",
         quartileRows,
         quartileTypes,
         {"DatName", "DatField", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"},
         false,
         kHelpRangesMapsQuartiles,
         true},
        {"Ranges Maps Logarithmic",
         mapRows,
         mapTypes,
         {"ColorTableNumColors", "DatName", "DatField", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"},
         false,
         kHelpRangesMapsLogarithmic,
         true},
        {"Ranges User Equal Intervals", userRows, userTypes, userKeys, false, kHelpRangesUserIntervals, false},
        {"Ranges User Unique Values", userRows, userTypes, userKeys, false, kHelpRangesUserValues, false},
        {"File Open Legend File", {"Legend Filename"}, {ExistFileType}, {"LegName"}, true, kHelpLegendFileOpen, false},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the store for each set makes the saved-key check see only this set's writes.
        OpenSettingsStore()->clear();
        // Each set fixes the first-row rule itself: start from the opposite.
        SetField1isFile(!c.firstRowIsFile);
        // Each global starts from a value the set under test must change or leave alone: "Rows"
        // shows whether the set switches to "Fields", SelectResult false shows it stays untouched,
        // and the dialog is cancelled with Save pressed.
        FieldListKind = QStringLiteral("Rows");
        SelectResult = false;
        pressOk = false;
        pressSave = true;
        // No user edits, so the rows keep the values the set loaded.
        user = nullptr;
        const QString name = QString::fromLatin1(c.name);
        // Only the legend file open goes through the legend entry; every other name goes to the
        // colour-table entry.
        const bool legend = name == u"File Open Legend File";
        // A cancelled dialog makes both entries return false, while CurrentFunction is still set
        // to the name.
        EXPECT_FALSE(legend ? SelectLegendFileOptions(name) : SelectColorTableOptions(name));
        EXPECT_EQ(CurrentFunction, name);
        EXPECT_EQ(prompts(), c.prompts);
        // Types are checked only for as many leading rows as the case lists.
        for (std::size_t k = 0; k < c.types.size(); ++k) EXPECT_EQ(FormOpts().rows[k].type, c.types[k]) << k;
        EXPECT_EQ(FormOpts().field1isFile, c.firstRowIsFile);
        EXPECT_EQ(FormOpts().helpContext, c.help);
        EXPECT_EQ(FieldListKind == u"Fields", c.fields);
        EXPECT_FALSE(SelectResult);  // left alone
        // Saved, in the set's order, even though the dialog was cancelled.
        for (const char *key : {"ClrName",
                                "ImgName",
                                "DifName",
                                "DatName",
                                "DatField",
                                "ColorTableNumColors",
                                "LegDataMin",
                                "LegDataMax",
                                "LegRange",
                                "LegScaleFactor",
                                "ColorTableDataMin",
                                "ColorTableDataMax",
                                "ColorTableInterval",
                                "LegName"})
            EXPECT_EQ(stored(key) != u"<none>", c.savedKeys.contains(QLatin1String(key))) << key;
    }
}

TEST_F(EditorSets, AlwaysTheDialogNeverAPlayingBatchOrARecording) {
    // In each of these batch modes the dialog still shows once and its typed values win: the
    // played 9s are not read, nothing is recorded, and the interval comes from the 0.25 typed into
    // row 2.
    for (int mode : {1, 2, 8}) {
        SCOPED_TRACE(mode);
        BatchMode = mode;
        dialogShown = 0;
        playLine({"9", "9", "9"});
        recorded.clear();
        pressOk = true;
        type({{0, "0"}, {1, "1"}, {2, "0.25"}});
        EXPECT_TRUE(SelectColorTableOptions("Ranges User Equal Intervals"));
        EXPECT_EQ(dialogShown, 1);
        EXPECT_NE(ColorTableInterval, 9.0f);  // the played line's values are not read
        EXPECT_TRUE(recorded.empty());
        EXPECT_EQ(ColorTableInterval, 0.25f);
    }
}

TEST_F(EditorSets, UnknownNamesAreReported) {
    // The name match is exact, case included, and the colour-table entry does not take the legend
    // set or names outside its list; each miss gives one report of GetText(8363) followed by the
    // name.
    for (const char *name : {"ranges user equal intervals", "File Open Legend File", "File Open Image"}) {
        reports().clear();
        EXPECT_FALSE(SelectColorTableOptions(name)) << name;
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].message, GetText(8363) + name);
    }
    reports().clear();
    // The legend entry likewise rejects a colour-table name, and none of these unknown names shows
    // the dialog.
    EXPECT_FALSE(SelectLegendFileOptions("File Open Color Table"));
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_EQ(dialogShown, 0);
}

TEST_F(EditorSets, OpenColorTableFirstLetsTheActiveWindowFillTheVariables) {
    // Before the dialog the entry asks the active window for its file and then its colour table,
    // in that order; the values those calls store in ImgName and ClrName are what rows 1 and 0
    // show, and ClrName keeps its value after the cancel.
    QStringList asked;
    seams.replace(spreadActiveWindowFile, [&asked]() -> std::optional<QString> {
        asked << "file";
        ImgName = "window.img";
        return QStringLiteral("window.img");
    });
    seams.replace(spreadActiveWindowColorTable, [&asked]() -> std::optional<QString> {
        asked << "table";
        ClrName = "window.clr";
        return QStringLiteral("window.clr");
    });
    pressOk = false;
    EXPECT_FALSE(SelectColorTableOptions("File Open Color Table"));
    EXPECT_EQ(asked, QStringList({"file", "table"}));
    EXPECT_EQ(rowsSeen[0], "window.clr");
    EXPECT_EQ(rowsSeen[1], "window.img");
    EXPECT_EQ(ClrName, "window.clr");
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
