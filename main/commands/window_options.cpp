// The option sets of the Window group: the window number of Window Select,
// the grid of Window Define, and the project's grid edited by "Window Add".
// No row of this group names a file.
#include "commands/option_sets.h"

namespace option_sets {

using namespace veldra::commands;

// The window number is read back whole: a field that is not a number fails.
const OptionSetDef windowSelect{
    .field1isFile = false,
    .rows = {{.prompt = 4950, .type = IntegerType, .key = "WindowSelect", .read = FieldRead::WholeNumber}},
    .savedKeys = {"WindowSelect"}};
const OptionSetDef windowDefine{.field1isFile = false,
                                .rows = {{.prompt = 4001, .type = IntegerType, .key = "WindowAcross"},
                                         {.prompt = 4002, .type = IntegerType, .key = "WindowDown"}},
                                .savedKeys = {"WindowAcross", "WindowDown"}};
const OptionSetDef windowAdd{.field1isFile = false,
                             .rows = {{.prompt = 4001, .type = IntegerType, .key = "PrjWindowsAcross"},
                                      {.prompt = 4002, .type = IntegerType, .key = "PrjWindowsDown"}},
                             .savedKeys = {"PrjWindowsAcross", "PrjWindowsDown"},
                             .readBack = false};

}  // namespace option_sets
