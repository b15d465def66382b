// The option sets of the Window group: the window number of Window Select,
// the grid of Window Define, and the project's grid edited by "Window Add".
// No row of this group names a file.
#include "commands/option_sets.h"

namespace veldra::commands {

namespace {

std::vector<OptionSetDef> buildWindowSets() {
    return {
        {.names = {"Window Select"},
         .field1isFile = false,
         .rows = {{.prompt = 4950, .type = IntegerType, .key = "WindowSelect"}},
         .savedKeys = {"WindowSelect"}},
        {.names = {"Window Define"},
         .field1isFile = false,
         .rows = {{.prompt = 4001, .type = IntegerType, .key = "WindowAcross"},
                  {.prompt = 4002, .type = IntegerType, .key = "WindowDown"}},
         .savedKeys = {"WindowAcross", "WindowDown"}},
        {.names = {"Window Add"},
         .field1isFile = false,
         .rows = {{.prompt = 4001, .type = IntegerType, .key = "PrjWindowsAcross"},
                  {.prompt = 4002, .type = IntegerType, .key = "PrjWindowsDown"}},
         .savedKeys = {"PrjWindowsAcross", "PrjWindowsDown"}},
    };
}

}  // namespace

const std::vector<OptionSetDef> &windowOptionSets() {
    static const std::vector<OptionSetDef> sets = buildWindowSets();
    return sets;
}

}  // namespace veldra::commands

void SelectWindowOptions(const QString &name) {
    using namespace veldra::commands;
    runOptionSetOf(windowOptionSets(), name);
}
