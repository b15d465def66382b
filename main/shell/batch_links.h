// The batch runtime inside the running program: the Batch menu's enabling
// when it opens and the seams bound to the program's dispatcher, its two
// libraries and its text windows. The Batch menu's handlers are rows of the
// command table.
#pragma once

#include "batch/batch_menu.h"
#include "batch/batch_seams.h"

#include <QString>
#include <functional>

class FormMain;

// The Batch menu on `form`: the menu's enabling runs when it opens, and the
// two items never built stay disabled.
void InstallBatchLinks(FormMain &form);

// The program's parts of the batch runtime's seams: runMenuCommand is the
// program's dispatcher; expressions, cancel flags, header saving and the
// pending error go to the libraries loaded by the program; "Batch Edit"
// opens a text window through the form.
BatchSeams ProgramBatchSeams(FormMain &form, std::function<bool(const CommandCall &call)> runMenuCommand);
// The Batch menu's enabling on `form` when it opens.
std::function<void(const BatchMenuItems &)> ProgramBatchMenu(FormMain &form);
