// How the program connects its main window to the display windows: the
// current command and its caption, the values of a command given on the
// program's command line, the commands that open a new child window or act
// on the active one, the status-bar repaint after engine drawing, and the
// image information box.
//
// The commands known here are those of the display windows that the
// program's command line and the menus start; every other command name is
// left to the menu handlers (RunMenuCommand answers false for it).
#pragma once

#include "app/form_main.h"

#include <QString>

class DisplayWiring {
public:
    // The seams for FormMain; they act on the window given to Connect.
    FormMain::Seams Seams();
    // Registers the menu handlers of the known commands on `form`, and the
    // status-bar repaint of the display bridge.
    void Connect(FormMain &form);

    // Runs a known command: gathers its parameters (SelectOptions for the
    // File and Edit groups; none for the others) and opens a new child
    // window with it or hands it to the active one. False for a name that
    // is not known here.
    bool RunCommand(const QString &name);

private:
    FormMain *form_ = nullptr;
};
