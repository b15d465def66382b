// The batch runtime inside the running program: the Batch menu's handlers
// registered on the main window (and through them its three toolbar
// buttons), the menu's enabling when it opens, and the seams bound to the
// program's two libraries and its text windows.
#pragma once

#include <QString>
#include <functional>

class FormMain;

// Registers the Batch handlers on form, binds the batch runtime into the
// command layer and binds the seams: runMenuCommand is the program's
// dispatcher; expressions, cancel flags, header saving and the pending error
// go to the libraries loaded by the program; "Batch Edit" opens a text
// window through the form; a child window's "Batch Play" reaches the play
// loop.
void InstallBatchLinks(FormMain &form, std::function<bool(const QString &name)> runMenuCommand);
