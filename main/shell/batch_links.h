// The batch runtime inside the running program: the Batch menu's enabling
// when it opens, the play loop behind a child window's "Batch Play", and the
// seams bound to the program's dispatcher, its two libraries and its text
// windows. The Batch menu's handlers are rows of the command table.
#pragma once

#include "batch/batch_seams.h"

#include <QString>
#include <functional>

class FormMain;

// Binds the batch runtime into the command layer and binds the seams:
// runMenuCommand is the program's dispatcher; expressions, cancel flags, header saving and the pending error
// go to the libraries loaded by the program; "Batch Edit" opens a text
// window through the form; a child window's "Batch Play" reaches the play
// loop.
void InstallBatchLinks(FormMain &form,
                       std::function<bool(const QString &name, const CommandCall &call)> runMenuCommand);

// The seams of the batch runtime as InstallBatchLinks binds them.
BatchSeams ProgramBatchSeams(FormMain &form,
                             std::function<bool(const QString &name, const CommandCall &call)> runMenuCommand);
