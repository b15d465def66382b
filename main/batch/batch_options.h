// The option sets of the Batch group: the rows of each Batch command's
// parameter dialog (their order is the order of the values in the command's
// batch line) and the keys they save.
#pragma once

#include <QString>

// The option-set group of the Batch commands; compares the name exactly and
// leaves its outcome in SelectResult.
void SelectBatchOptions(const QString &name);

// Binds the batch runtime into the command layer: the reading of values from
// the batch line, the recording of commands, and the splitting of the batch
// line and appending of recorded lines that the image algebra's option set
// uses.
// Called once at start-up (and by tests).
void InstallBatchRuntime();
