// How the program joins its parts (its composition root): every seam
// (core/seam.h) that its declaration leaves empty, bound from one list for
// as long as the links live; the menu handlers, the Batch menu, the request
// mode, how the engine's holds wait for files that others hold, and where
// the engine's notices go (core/engine_notices.h).
// InstallMenuHandlers connects every menu item, shortcut and toolbar button
// to the record it runs, whose handler runs through the seam handlerRunner;
// the Batch menu's enabling comes from InstallBatchLinks. main() builds the
// main window and then calls Connect on it. A test that needs a stand-in for a seam puts it in place
// before or after Connect: a replacement in force keeps answering.
#pragma once

#include "core/running_command.h"
#include "core/seam.h"
#include "shell/form_main.h"

#include <QPointer>

class ProgramEngineNotices;
class ProgramHoldWaits;
class RequestMode;

#include <memory>
#include <vector>

// What the user's stop asks and withdraws besides the running command's
// mark (core/running_command.h), bound to stopTargets: the display
// engine's drawing stops at once, its request kept until its next drawing;
// the processing library's request (its window's Cancel asks it) is kept
// until it is asked about; a running TORVA step stops. Once no command
// runs, what is left of them goes.
std::vector<StopTarget> ProgramStopTargets();

class ProgramLinks {
public:
    ProgramLinks();
    ~ProgramLinks();
    ProgramLinks(const ProgramLinks &) = delete;
    ProgramLinks &operator=(const ProgramLinks &) = delete;
    // Binds every seam and installs the menu handlers, the Batch menu and
    // the request mode on `form`.
    void Connect(FormMain &form);

private:
    void BindSeams(FormMain &form);

    // The request mode of the window given to Connect.
    std::shared_ptr<QPointer<RequestMode>> requests_;
    // The seams' bindings, undone when the links end.
    std::unique_ptr<SeamScope> bindings_;
    // How the engine's holds wait in this program, from Connect on.
    std::unique_ptr<ProgramHoldWaits> holdWaits_;
    // Where the engine's notices go in this program, from Connect on.
    std::unique_ptr<ProgramEngineNotices> engineNotices_;
};
