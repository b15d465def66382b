// The option sets of the Batch group: the rows of each Batch command's
// parameter dialog (their order is the order of the values in the command's
// batch line) and the keys they save.
#pragma once

#include <QString>

// The option-set group of the Batch commands; compares the name exactly and
// leaves its outcome in SelectResult.
void SelectBatchOptions(const QString &name);
