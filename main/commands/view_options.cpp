// The option sets of the View group: the box of View Zoom Lat/Long, the
// graph windows' lists, tables and images, and the commands without
// parameters that are still recorded while a batch is recorded.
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

std::vector<OptionSetDef> buildViewSets() {
    return {
        {.names = {"View Zoom Lat/Long"},
         .field1isFile = false,
         .rows = {{.prompt = 4200, .type = RealType, .key = "Lat1"},
                  {.prompt = 4201, .type = RealType, .key = "Lon1"},
                  {.prompt = 4202, .type = RealType, .key = "Lat2"},
                  {.prompt = 4203, .type = RealType, .key = "Lon2"}},
         .savedKeys = {"Lat1", "Lon1", "Lat2", "Lon2"}},
        {.names = {"View Graph Image Series"},
         .field1isFile = true,
         .rows = {{.prompt = 4210, .type = ListFileType, .key = "ListName"}},
         .savedKeys = {"ListName"}},
        {.names = {"View Graph Map Data"},
         .field1isFile = false,
         .rows = {{.prompt = 4220, .type = ListFileType, .key = "StatsFile"}},
         .savedKeys = {"StatsFile"}},
        {.names = {"View Graph Data Row"},
         .field1isFile = false,
         .rows = {{.prompt = 4230, .type = ExistFileType, .key = "DatName"},
                  {.prompt = 4231, .type = CropType, .key = "DatRow", .setsRowListKind = true}},
         .savedKeys = {"DatName", "DatRow"}},
        {.names = {"View Graph Data Column"},
         .field1isFile = false,
         .rows = {{.prompt = 4230, .type = ExistFileType, .key = "DatName"},
                  {.prompt = 4240, .type = CropType, .key = "DatCol", .setsFieldListKind = true}},
         .savedKeys = {"DatName", "DatCol"}},
    };
}

constexpr int kPromptImageName = 4020;
constexpr int kPromptDifferenceName = 4021;

// The histogram's image row shows the file of the active display window
// (ImgName when none is active) and hands what the user leaves in it to
// ImgName; the saved ImgName is the shown file.
void graphHistogramSet() {
    const std::optional<ParamRef> image = parameterVariable(QStringLiteral("ImgName"));
    const std::optional<ParamRef> difference = parameterVariable(QStringLiteral("DifName"));
    if (!image || !difference) throw std::runtime_error("No parameter variable named ImgName or DifName");
    QString prefilled = paramText(*image);
    if (activeWindowFilename)
        if (const std::optional<QString> file = activeWindowFilename()) prefilled = *file;
    SetField1isFile(true);
    SetupOptionField(0, GetText(kPromptImageName), &prefilled, ExistFileType, QString());
    SetupOptionField(1, GetText(kPromptDifferenceName), *difference, ExistFileType, QString());
    ParamSlots values = dummySlots();
    values[0] = *image;
    values[1] = *difference;
    int16_t count = 2;
    SelectResult = GetOptions(count, values);
    if (ShouldSaveParameters()) {
        SaveParameter(QStringLiteral("ImgName"), prefilled);
        SaveParameter(QStringLiteral("DifName"), paramText(*difference));
    }
}

}  // namespace

const std::vector<OptionSetDef> &viewOptionSets() {
    static const std::vector<OptionSetDef> sets = buildViewSets();
    return sets;
}

}  // namespace veldra::commands

void SelectViewOptions(const QString &name) {
    using namespace veldra::commands;
    if (const OptionSetDef *set = findOptionSet(viewOptionSets(), name)) {
        // The first row names a file only where the set says so.
        SetField1isFile(set->field1isFile);
        runOptionSet(*set);
        return;
    }
    if (name == QLatin1String("View Graph Histogram")) {
        graphHistogramSet();
        return;
    }
    static const QStringList recordedOnly = {QStringLiteral("View Zoom In"),
                                             QStringLiteral("View Zoom Out"),
                                             QStringLiteral("View Pan Dynamic"),
                                             QStringLiteral("View Zoom Feature"),
                                             QStringLiteral("View Zoom Image"),
                                             QStringLiteral("View Zoom Previous"),
                                             QStringLiteral("View Redraw")};
    if (!recordedOnly.contains(name)) {
        reportFunctionNotFound(name);
        return;
    }
    if (name == QLatin1String("View Redraw")) CurrentParameters.clear();
    SelectResult = true;
    if (BatchMode == kBatchRecording) recordBatchCommand(CurrentFunction, 0, dummySlots());
}
