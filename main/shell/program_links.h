// How the program joins its parts: the main window's seams (the command
// dispatcher, the current command, the file of a display window), the menu
// handlers, the Batch menu, the status-bar repaint after the display engine
// drew, the display engine's variable scanner for the image algebra, and
// the request mode.
// Every menu item's handler comes from InstallMenuHandlers or, for the Batch
// menu, InstallBatchLinks. main() builds the main window with Seams() and
// then calls Connect on it.
#pragma once

#include "shell/form_main.h"

#include <QPointer>

class RequestMode;

#include <memory>

class ProgramLinks {
public:
    ProgramLinks();
    // The main window's seams; they reach the window given to Connect.
    FormMain::Seams Seams() const;
    // Binds the command layer and installs the menu handlers on `form`.
    void Connect(FormMain &form);

private:
    std::shared_ptr<QPointer<FormMain>> form_;
    // The request mode of the window given to Connect.
    std::shared_ptr<QPointer<RequestMode>> requests_;
};
