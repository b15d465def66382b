// How the program joins its parts: the command layer's links to the
// application core (error reporter, settings, parameter variables), the
// display engine's variable scanner for the image algebra, the seams of the
// main window (dispatcher, current command, recording) and the menu
// handlers. main() builds the main window with ProgramSeams and then calls
// ConnectProgram on it.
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

// Binds every parameter variable of the settings table under its key for
// the option sets, and the algebra's file names.
void BindParameterVariables();

// Until the batch runtime binds its own reader: the values of the program's
// command line (CurrentParameters while ParamsPreloaded is set), each value
// the text up to the next comma, trimmed; a batch line gives nothing.
void BindPreloadedInput();
