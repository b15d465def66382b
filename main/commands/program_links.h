// How the program joins its parts: the display windows' wiring (current
// command, the display engine's stop request, the image information box),
// and over it the command dispatcher, the menu handlers and the display
// engine's variable scanner for the image algebra. main() builds the main
// window with Seams() and then calls Connect on it.
#pragma once

#include "app/display_wiring.h"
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
    std::unique_ptr<DisplayWiring> display_;
};
