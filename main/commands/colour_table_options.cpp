/*
 * Holds two fixed tables of named option sets, one for the colour-table editor and one for the
 * legend editor, and runs the set a caller names through the shared parameter dialog. Each entry
 * pairs a dialog name with its rows, the keys saved afterwards, a help topic and whether the
 * active display window fills the shared variables first. runEditorSet finds the name, sets the
 * current function, help topic and row-0 file rule, then runs the set with an empty call. The two
 * public entry points differ only in the table and in the routine name used for reporting.
 */
#include "commands/colour_table_options.h"

#include "commands/current_command.h"
#include "commands/option_sets.h"
#include "commands/options_form.h"
#include "commands/process_options.h"

#include "core/error_reporter.h"

#include <QScopedValueRollback>

#include <exception>

namespace veldra::commands {

namespace {

using R = OptionRowDef;

// One dialog the editors can ask for, looked up by its exact name.
struct EditorOptionSet {
    const char *name;  // the editor's name of the dialog
    OptionSetDef set;
    int help = 0;
    // Before the dialog: the active display window's commands fill the
    // shared variables (its image file, then its colour table).
    bool fromActiveWindow = false;
};

// Rows shared by several sets below; a row's key names the shared variable it fills, so every set
// using kImage works on the same image name.
const R kImage{.prompt = 5031, .type = ExistFileType, .key = "ImgName"};
const R kDifference{.prompt = 5032, .type = ExistFileType, .key = "DifName"};
const R kDataFile{.prompt = 5033, .type = ExistFileType, .key = "DatName"};
const R kDataField{.prompt = 5034, .type = CropType, .key = "DatField", .setsFieldListKind = true};
const R kLegendMin{.prompt = 5035, .type = DataMinType, .key = "LegDataMin"};
const R kLegendMax{.prompt = 5036, .type = DataMaxType, .key = "LegDataMax"};
const R kLegendRange{.prompt = 4362, .type = StringType, .key = "LegRange"};
const R kScaleFactor{.prompt = 4376, .type = StringType, .key = "LegScaleFactor"};
const R kColourCount{.prompt = 5030, .type = IntegerType, .key = "ColorTableNumColors"};
// The category count of the map sets: text 4360 and the range asked.
const R kCategories{.prompt = 4360, .type = IntegerType, .key = "ColorTableNumColors", .promptSuffix = " [2-255]"};
// Same key as kCategories but a narrower range in its prompt, so the count, category and
// percentile rows all fill ColorTableNumColors.
const R kPercentiles{.prompt = 4360, .type = IntegerType, .key = "ColorTableNumColors", .promptSuffix = " [2-100]"};
// The User sets take real bounds and a step under keys of their own, apart from the legend's
// LegDataMin and LegDataMax.
const R kUserMin{.prompt = 5035, .type = RealType, .key = "ColorTableDataMin"};
const R kUserMax{.prompt = 5036, .type = RealType, .key = "ColorTableDataMax"};
const R kUserInterval{.prompt = 5037, .type = RealType, .key = "ColorTableInterval"};

// Only the first set marks row 0 as a file and reads from the active window; savedKeys need not
// follow row order (the logarithmic set saves the count first).
std::vector<EditorOptionSet> buildColourTableSets() {
    const std::vector<const char *> mapKeys = {
        "DatName", "DatField", "ColorTableNumColors", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"};
    return {
        {"File Open Color Table",
         {.field1isFile = true,
          .rows = {{.prompt = 5010, .type = ExistFileType, .key = "ClrName"}, kImage},
          .savedKeys = {"ClrName", "ImgName"},
          .fromBatch = false},
         kHelpColourTableOpen,
         true},
        {"Ranges Images Equal Intervals",
         {.field1isFile = false,
          .rows = {kColourCount, kImage, kDifference},
          .savedKeys = {"ColorTableNumColors", "ImgName", "DifName"},
          .fromBatch = false},
         kHelpRangesImagesIntervals},
        {"Ranges Images Equal Quantiles",
         {.field1isFile = false,
          .rows = {kColourCount, kImage, kDifference},
          .savedKeys = {"ColorTableNumColors", "ImgName", "DifName"},
          .fromBatch = false},
         kHelpRangesImagesQuantiles},
        {"Ranges Images Unique Values",
         {.field1isFile = false,
          .rows = {kImage, kDifference},
          .savedKeys = {"ImgName", "DifName"},
          .fromBatch = false},
         kHelpRangesImagesValues},
        {"Ranges Maps Equal Intervals",
         {.field1isFile = false,
          .rows = {kCategories, kDataFile, kDataField, kLegendMin, kLegendMax, kLegendRange, kScaleFactor},
          .savedKeys =
              {"ColorTableNumColors", "DatName", "DatField", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"},
          .fromBatch = false},
         kHelpRangesMapsIntervals},
        {"Ranges Maps Unique Values",
         {.field1isFile = false,
          .rows = {kDataFile, kDataField},
          .savedKeys = {"DatName", "DatField"},
          .fromBatch = false},
         kHelpRangesMapsValues},
        {"Ranges Maps Percentiles",
         {.field1isFile = false,
          .rows = {kDataFile, kDataField, kPercentiles, kLegendMin, kLegendMax, kLegendRange, kScaleFactor},
          .savedKeys = mapKeys,
          .fromBatch = false},
         kHelpRangesMapsPercentiles},
        {"Ranges Maps Quartiles",
         {.field1isFile = false,
          .rows = {kDataFile, kDataField, kLegendMin, kLegendMax, kLegendRange, kScaleFactor},
          .savedKeys = {"DatName", "DatField", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"},
          .fromBatch = false},
         kHelpRangesMapsQuartiles},
        {"Ranges Maps Logarithmic",
         {.field1isFile = false,
          .rows = {kDataFile, kDataField, kCategories, kLegendMin, kLegendMax, kLegendRange, kScaleFactor},
          .savedKeys =
              {"ColorTableNumColors", "DatName", "DatField", "LegDataMin", "LegDataMax", "LegRange", "LegScaleFactor"},
          .fromBatch = false},
         kHelpRangesMapsLogarithmic},
        {"Ranges User Equal Intervals",
         {.field1isFile = false,
          .rows = {kUserMin, kUserMax, kUserInterval},
          .savedKeys = {"ColorTableDataMin", "ColorTableDataMax", "ColorTableInterval"},
          .fromBatch = false},
         kHelpRangesUserIntervals},
        {"Ranges User Unique Values",
         {.field1isFile = false,
          .rows = {kUserMin, kUserMax, kUserInterval},
          .savedKeys = {"ColorTableDataMin", "ColorTableDataMax", "ColorTableInterval"},
          .fromBatch = false},
         kHelpRangesUserValues},
    };
}

// Built on first use and kept for the program's life.
const std::vector<EditorOptionSet> &colourTableSets() {
    static const std::vector<EditorOptionSet> sets = buildColourTableSets();
    return sets;
}

// The legend editor's single set, in the same form, so runEditorSet serves both editors.
const std::vector<EditorOptionSet> &legendFileSets() {
    static const std::vector<EditorOptionSet> sets = {
        {"File Open Legend File",
         {.field1isFile = true,
          .rows = {{.prompt = 5200, .type = ExistFileType, .key = "LegName"}},
          .savedKeys = {"LegName"},
          .fromBatch = false},
         kHelpLegendFileOpen}};
    return sets;
}

// True only when the run left SelectResult true; false for an unknown name or a thrown failure,
// which is reported under `routine`.
bool runEditorSet(const std::vector<EditorOptionSet> &sets, const QString &name, const char *routine) {
    // SelectResult returns to its value from before the call on every exit, a throw included, so
    // callers see it unchanged.
    QScopedValueRollback<bool> keepSelectResult(SelectResult);
    CurrentFunction = name;
    SaveParametersPressed = false;
    try {
        const EditorOptionSet *found = nullptr;
        // The loop does not stop at a match, so a later duplicate name would win; the names in
        // each table are distinct.
        for (const EditorOptionSet &s : sets)
            if (name == QLatin1String(s.name)) found = &s;
        // An unknown name leaves the help topic and the row-0 rule as they were.
        if (found == nullptr) {
            reportFunctionNotFound(name);
            return false;
        }
        FormOpts().helpContext = found->help;
        // Each filler runs only if bound, image file before colour table; an unbound one leaves
        // the variables as they are.
        if (found->fromActiveWindow) {
            if (spreadActiveWindowFile) spreadActiveWindowFile();
            if (spreadActiveWindowColorTable) spreadActiveWindowColorTable();
        }
        // Set before the dialog runs, so only the File Open sets require row 0 to name an existing
        // file.
        SetField1isFile(found->set.field1isFile);
        // An empty CommandCall carries no parameter text, so the values come from the dialog.
        runOptionSet(found->set, CommandCall{});
        return SelectResult;
    } catch (const std::exception &failure) {
        ErrorMessage(QString::fromUtf8(failure.what()), QString::fromLatin1(routine));
        return false;
    }
}

}  // namespace

}  // namespace veldra::commands

bool SelectColorTableOptions(const QString &name) {
    using namespace veldra::commands;
    return runEditorSet(colourTableSets(), name, "Options.SelectColorTableOptions");
}

bool SelectLegendFileOptions(const QString &name) {
    using namespace veldra::commands;
    return runEditorSet(legendFileSets(), name, "Options.SelectLegendFileOptions");
}
