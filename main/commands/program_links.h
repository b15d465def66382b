// How the program joins its parts: the display engine's variable scanner for
// the image algebra, the reader of the program's command line, the seams of
// the main window (dispatcher, current command, recording) and the menu
// handlers. main() builds the main window with Seams() and then calls
// Connect on it.
#pragma once

#include "app/form_main.h"

#include <memory>

class ProgramLinks {
public:
    ProgramLinks();
    // The main window's seams; they reach the window given to Connect.
    FormMain::Seams Seams() const;
    // Binds the command layer and installs the menu handlers on `form`.
    void Connect(FormMain &form);

private:
    std::shared_ptr<FormMain *> form_;
};

// Until the batch runtime binds its own reader: the values of the program's
// command line (CurrentParameters while ParamsPreloaded is set), each value
// the text up to the next comma, trimmed; a batch line gives nothing.
void BindPreloadedInput();
