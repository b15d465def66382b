/*
 * Defines, as constant data, the option set of each Draw command. A set gives the rows its
 * parameter text holds, in their order, the settings keys it saves, and a few flags for the
 * options form. Rows used by several sets are defined once and copied into each set, so changing
 * one of them (its prompt, type or key) changes every set that lists it. The rows typed
 * AnyFileType or ExistFileType are the ones FilesOfCommandList turns into the files a window
 * reads.
 */
#include "display/draw_options.h"

#include "display/colour_schemes.h"

#include "commands/options_form.h"

namespace veldra::commands {

namespace {

// Rows that several sets share.
constexpr OptionRowDef kCoordinates{
    .prompt = 4303, .type = StringType, .key = "DrawCoords", .multiValue = true, .read = FieldRead::Coordinates};
constexpr OptionRowDef kTextFont{.prompt = 4330, .type = FontType, .key = "TextFont"};
// Each colour row has its own settings key, so text, line, fill and point colours are saved apart.
constexpr OptionRowDef kTextColour{.prompt = 4331, .type = EGAtype, .key = "TextColor"};
constexpr OptionRowDef kLineColour{.prompt = 4310, .type = EGAtype, .key = "LineColor"};
constexpr OptionRowDef kLineStyle{.prompt = 4311, .type = LineType, .key = "LineStyle"};
constexpr OptionRowDef kFillColour{.prompt = 4320, .type = EGAtype, .key = "FloodColor"};
constexpr OptionRowDef kFillStyle{.prompt = 4321, .type = FillType, .key = "FloodStyle"};
constexpr OptionRowDef kPointColour{.prompt = 4300, .type = EGAtype, .key = "PointColor"};
constexpr OptionRowDef kPointSize{.prompt = 4301, .type = IntegerType, .key = "PointSize"};
constexpr OptionRowDef kPointSymbol{.prompt = 4302, .type = PointType, .key = "PointStyle"};
// Its type is among those FilesOfCommandList takes as naming a file read, so the map of each Draw
// Map command joins the window's file list.
constexpr OptionRowDef kMapFile{.prompt = 4060, .type = AnyFileType, .key = "MapName"};
constexpr OptionRowDef kPrimaryFeature{.prompt = 4371, .type = StringType, .key = "MapPriFeature"};
constexpr OptionRowDef kSecondaryFeature{.prompt = 4372, .type = StringType, .key = "MapSecFeature"};
constexpr OptionRowDef kAppend{.prompt = 4373, .type = YesNoType, .key = "MapAppend", .read = FieldRead::Letter};
constexpr OptionRowDef kDataMin{.prompt = 5035, .type = DataMinType, .key = "LegDataMin"};
constexpr OptionRowDef kDataMax{.prompt = 5036, .type = DataMaxType, .key = "LegDataMax"};
const OptionRowDef kScheme{.prompt = 4361, .type = ListType, .key = "ClrScheme", .choices = ColorSchemeChoices};
const OptionRowDef kRange{.prompt = 4362, .type = ListType, .key = "LegRange", .choices = LegendRangeChoices};

// The eight rows of the legends by class count; `range` follows the prompt
// of the count.
std::vector<OptionRowDef> classCountRows(const char *range) {
    // The count row is built here rather than shared so that each caller can append its own range
    // text: " [2-255]" for the class legends, " [2-100]" for percentiles.
    return {{.prompt = 4360, .type = IntegerType, .key = "NrOfCategories", .promptSuffix = range},
            kDataMin,
            kDataMax,
            kScheme,
            kRange,
            kTextFont,
            kTextColour,
            kCoordinates};
}

// These are the same eight keys as the rows of classCountRows, with LegRange listed last rather
// than in its row position.
const std::vector<const char *> kClassCountKeys = {
    "NrOfCategories", "LegDataMin", "LegDataMax", "ClrScheme", "TextFont", "TextColor", "DrawCoords", "LegRange"};

}  // namespace

}  // namespace veldra::commands

namespace option_sets {

using namespace veldra::commands;

// The four values come in the order colour, size, symbol, coordinates. A parameter text written in
// another order would be read into the wrong rows.
const OptionSetDef drawPoint{.field1isFile = false,
                             .rows = {kPointColour, kPointSize, kPointSymbol, kCoordinates},
                             .savedKeys = {"PointColor", "PointSize", "PointStyle", "DrawCoords"}};
const OptionSetDef drawLine{.field1isFile = false,
                            .rows = {kLineColour, kLineStyle, kCoordinates},
                            .savedKeys = {"LineColor", "LineStyle", "DrawCoords"}};
const OptionSetDef drawBox{.field1isFile = false,
                           .rows = {kLineColour, kLineStyle, kFillColour, kFillStyle, kCoordinates},
                           .savedKeys = {"LineColor", "LineStyle", "FloodColor", "FloodStyle", "DrawCoords"}};
const OptionSetDef drawText{
    .field1isFile = false,
    .rows = {kTextFont, kTextColour, {.prompt = 4332, .type = StringType, .key = "TextString"}, kCoordinates},
    .savedKeys = {"TextFont", "TextColor", "TextString", "DrawCoords"}};
// This row has a different prompt but the shared LineColor key, so the fill's border colour and
// the line commands' colour read and save the same setting.
const OptionSetDef drawFill{
    .field1isFile = false,
    .rows = {{.prompt = 4340, .type = EGAtype, .key = "LineColor"}, kFillColour, kFillStyle, kCoordinates},
    .savedKeys = {"LineColor", "FloodColor", "FloodStyle", "DrawCoords"}};
// The map and data files are both ExistFileType rows, so both join the window's file list.
const OptionSetDef drawLabels{.field1isFile = false,
                              .rows = {{.prompt = 4060, .type = ExistFileType, .key = "MapName"},
                                       {.prompt = 4065, .type = ExistFileType, .key = "DatName"},
                                       // The picker of the field offers the field names of the
                                       // data file.
                                       {.prompt = 4066, .type = CropType, .key = "DatField", .setsFieldListKind = true},
                                       kTextFont,
                                       kTextColour},
                              .savedKeys = {"MapName", "DatName", "DatField", "TextFont", "TextColor"}};
// A window reading the parameter text gives the file to ClrName too, and
// draws the legend from DatColors: a replay then draws the legend the first
// drawing drew, whatever an earlier command of the list left in DatColors.
const OptionSetDef drawLegendFromExistingFile{
    .field1isFile = true,
    .rows = {{.prompt = 4067, .type = ExistFileType, .key = "DatColors", .alsoKey = "ClrName"},
             kTextFont,
             kTextColour,
             kCoordinates},
    .savedKeys = {"DatColors", "TextFont", "TextColor", "DrawCoords"}};
// Equal-interval and logarithmic legends share this set. It differs from the percentile set only
// in the range text after the count prompt.
const OptionSetDef drawLegendClasses{
    .field1isFile = false, .rows = classCountRows(" [2-255]"), .savedKeys = kClassCountKeys};
const OptionSetDef drawLegendPercentiles{
    .field1isFile = false, .rows = classCountRows(" [2-100]"), .savedKeys = kClassCountKeys};
const OptionSetDef drawLegendUniqueValues{.field1isFile = false,
                                          .rows = {kScheme, kTextFont, kTextColour, kCoordinates},
                                          .savedKeys = {"ClrScheme", "TextFont", "TextColor", "DrawCoords"}};
// Always four classes, without a row of their own.
const OptionSetDef drawLegendQuartiles{
    .field1isFile = false,
    .rows = {kDataMin, kDataMax, kScheme, kRange, kTextFont, kTextColour, kCoordinates},
    .savedKeys = {"LegDataMin", "LegDataMax", "ClrScheme", "TextFont", "TextColor", "DrawCoords", "LegRange"},
    .step = SetStep::FourCategories};
// field1isFile is set only here, on the legend from an existing file and on the bitmap, and in
// each of them the first row is an ExistFileType file.
const OptionSetDef drawColorbar{
    .field1isFile = true,
    .rows = {{.prompt = 4022, .type = ExistFileType, .key = "ClrName"},
             kTextFont,
             kTextColour,
             // Real variables, checked as whole numbers.
             {.prompt = 4350, .type = IntegerType, .key = "ColorTableImageMin"},
             {.prompt = 4351, .type = IntegerType, .key = "ColorTableImageMax"},
             kCoordinates},
    .savedKeys = {"ClrName", "TextFont", "TextColor", "ColorTableImageMin", "ColorTableImageMax", "DrawCoords"}};
const OptionSetDef drawBitmap{.field1isFile = true,
                              .rows = {{.prompt = 4010, .type = ExistFileType, .key = "BmpName"}, kCoordinates},
                              .savedKeys = {"BmpName", "DrawCoords"}};
// yesNoLetters is set only on the two map sets, the ones holding the kAppend row that is read as a
// letter.
const OptionSetDef drawMapPoint{
    .field1isFile = false,
    .rows =
        {kMapFile, kPointColour, kPointSize, kPointSymbol, kPrimaryFeature, kSecondaryFeature, kAppend, kCoordinates},
    .savedKeys = {"MapName",
                  "PointColor",
                  "PointSize",
                  "PointStyle",
                  "MapPriFeature",
                  "MapSecFeature",
                  "MapAppend",
                  "DrawCoords"},
    .yesNoLetters = true};
// Map lines and regions share this set. They differ only in how FeatureText writes their picked
// positions.
const OptionSetDef drawMapLine{
    .field1isFile = false,
    .rows = {kMapFile, kLineColour, kLineStyle, kPrimaryFeature, kSecondaryFeature, kAppend, kCoordinates},
    .savedKeys = {"MapName", "LineColor", "LineStyle", "MapPriFeature", "MapSecFeature", "MapAppend", "DrawCoords"},
    .yesNoLetters = true};

}  // namespace option_sets
