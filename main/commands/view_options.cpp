// The option sets of the View group: the graph windows' lists, tables and
// images, and the commands without parameters that are still recorded while
// a batch is recorded. "View Zoom Lat/Long" shares the box of "File New Map"
// (commands/file_options.cpp).
#include "commands/option_sets.h"

#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "commands/get_options.h"
#include "commands/options_form.h"
#include "commands/parameter_lookup.h"
#include "commands/process_options.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/settings_store.h"

#include <optional>
#include <stdexcept>

namespace veldra::commands {

namespace {

constexpr int kPromptImageName = 4020;
constexpr int kPromptDifferenceName = 4021;

// The histogram's image row shows the file of the active display window
// (ImgName when none is active) and hands what the user leaves in it to
// ImgName; the saved ImgName is the shown file.
void graphHistogramSet(const OptionSetDef &set, const CommandCall &call) {
    const OptionRowDef &imageRow = set.rows.at(0);
    const OptionRowDef &differenceRow = set.rows.at(1);
    const std::optional<ParamRef> image = parameterVariable(QString::fromLatin1(imageRow.key));
    const std::optional<ParamRef> difference = parameterVariable(QString::fromLatin1(differenceRow.key));
    if (!image || !difference) throw std::runtime_error("No parameter variable named ImgName or DifName");
    QString prefilled = paramText(*image);
    if (spreadActiveWindowFile)
        if (const std::optional<QString> file = spreadActiveWindowFile()) prefilled = *file;
    SetupOptionField(0, GetText(qint16(imageRow.prompt)), &prefilled, imageRow.type, QString());
    SetupOptionField(1, GetText(qint16(differenceRow.prompt)), *difference, differenceRow.type, QString());
    ParamSlots values = dummySlots();
    values[0] = *image;
    values[1] = *difference;
    int16_t count = 2;
    SelectResult = GetOptions(call, count, values);
    if (ShouldSaveParameters()) {
        SaveParameter(QString::fromLatin1(imageRow.key), prefilled);
        SaveParameter(QString::fromLatin1(differenceRow.key), paramText(*difference));
    }
}

// "View Redraw" records its line without parameters.
void redrawSet(const OptionSetDef &set, const CommandCall &call) {
    CurrentParameters.clear();
    recordedOnly(set, call);
}

}  // namespace

}  // namespace veldra::commands

namespace option_sets {

using namespace veldra::commands;

const OptionSetDef viewGraphImageSeries{.field1isFile = true,
                                        .rows = {{.prompt = 4210, .type = ListFileType, .key = "ListName"}},
                                        .savedKeys = {"ListName"}};
const OptionSetDef viewGraphMapData{.field1isFile = false,
                                    .rows = {{.prompt = 4220, .type = ListFileType, .key = "StatsFile"}},
                                    .savedKeys = {"StatsFile"}};
const OptionSetDef viewGraphDataRow{
    .field1isFile = false,
    .rows = {{.prompt = 4230, .type = ExistFileType, .key = "DatName"},
             {.prompt = 4231, .type = CropType, .key = "DatRow", .setsRowListKind = true}},
    .savedKeys = {"DatName", "DatRow"}};
const OptionSetDef viewGraphDataColumn{
    .field1isFile = false,
    .rows = {{.prompt = 4230, .type = ExistFileType, .key = "DatName"},
             {.prompt = 4240, .type = CropType, .key = "DatCol", .setsFieldListKind = true}},
    .savedKeys = {"DatName", "DatCol"}};
// The image row is pre-filled with the active window's file by its own
// procedure.
const OptionSetDef viewGraphHistogram{
    .rows = {{.prompt = kPromptImageName, .type = ExistFileType, .key = "ImgName"},
             {.prompt = kPromptDifferenceName, .type = ExistFileType, .key = "DifName"}},
    .savedKeys = {"ImgName", "DifName"},
    .procedure = graphHistogramSet};
const OptionSetDef viewRecordedOnly{.procedure = recordedOnly};
const OptionSetDef viewRedraw{.procedure = redrawSet};

}  // namespace option_sets
