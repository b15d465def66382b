// The option sets of the View group that zooming, panning and redrawing
// use: the box of View Zoom Lat/Long, and the commands without parameters
// that are still recorded while a batch is recorded.
#include "commands/option_sets.h"

#include "commands/command_seams.h"
#include "commands/current_command.h"
#include "core/batch_state.h"
#include "core/parameters.h"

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
    };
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
        runOptionSet(*set);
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
