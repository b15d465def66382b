// The option sets of the Batch group: the rows of each Batch command's
// parameter dialog (their order is the order of the values in the command's
// batch line) and the keys they save.
#pragma once

#include "commands/option_sets.h"

#include <QString>

namespace option_sets {
using veldra::commands::OptionSetDef;
extern const OptionSetDef batchRecord;
extern const OptionSetDef batchFile;
extern const OptionSetDef batchDebug;
extern const OptionSetDef batchVariableSet;
extern const OptionSetDef batchVariablePrompt;
extern const OptionSetDef batchVariableList;
extern const OptionSetDef batchLabel;
extern const OptionSetDef batchIfBegin;
extern const OptionSetDef batchForBegin;
extern const OptionSetDef batchForEach;
extern const OptionSetDef batchBuildList;
extern const OptionSetDef batchRecordedOnly;
extern const OptionSetDef batchClose;
extern const OptionSetDef batchAdd;
}  // namespace option_sets
