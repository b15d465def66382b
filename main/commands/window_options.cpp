// The option sets of the Window group: the window number of Window Select,
// the grid of Window Define, and the project's grid edited by "Window Add".
// No row of this group names a file.
#include "option_sets.h"

namespace veldra::commands {

namespace {

OptionRowDef row(int prompt, const char *key) {
    OptionRowDef r;
    r.prompt = prompt;
    r.type = IntegerType;
    r.key = key;
    return r;
}

std::vector<OptionSetDef> buildWindowSets() {
    return {
        {{{"Window Select", "MenuWindowSelect"}}, false, {row(4950, "WindowSelect")}, {"WindowSelect"}},
        {{{"Window Define", "MenuWindowDefine"}},
         false,
         {row(4001, "WindowAcross"), row(4002, "WindowDown")},
         {"WindowAcross", "WindowDown"}},
        {{{"Window Add", "MenuWindowDefine"}},
         false,
         {row(4001, "PrjWindowsAcross"), row(4002, "PrjWindowsDown")},
         {"PrjWindowsAcross", "PrjWindowsDown"}},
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
    const char *topic = nullptr;
    if (const OptionSetDef *set = findOptionSet(windowOptionSets(), name, &topic))
        runOptionSet(*set, topic);
    else
        reportFunctionNotFound(name);
}
