// What a child window tells the project window while a project is open:
// the number of the window just activated, and every command it adds to its
// command list (its call), which the project window offers as a project
// item. The project window installs itself here when
// it opens; until then nobody listens.
#pragma once

#include "commands/command_call.h"
#include "core/seam.h"

#include <QString>
#include <QtGlobal>

#include "commands/project_state.h"  // ProjectOpen: a project window is open

// The project window itself is closing its child windows.
extern bool ProjectClosingWindow;
// The project window builds the legend title of a replayed item (LegTitle)
// even while legends are not shown.
extern bool LegendFlag;

class ProjectWindowHook {
public:
    virtual ~ProjectWindowHook() = default;
    // The project window's command channel LabelBox: a command to offer.
    virtual void LabelBox(const CommandCall &call) = 0;
    // The label lblWindowNumber: the active child window's number.
    virtual void SetWindowNumber(qint16 number) = 0;
};

// The project window while one is open (nullptr: none); it binds itself.
inline Seam<ProjectWindowHook *> projectWindowHook{kCallersOwnPart};
