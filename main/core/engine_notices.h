// The engine's notices in the main program. A write of the engine's (an
// output of a command the program runs, a header it saves) and a save of
// the program's own may each have something to say besides success: an
// attribute the new file could not carry, the line of other users' files
// beside it named like leftovers (engine/file_safety/left_behind.h), and a
// command of the engine may show a box. In the main program these reach
// the user on screen, in a box (in a request's answer while one is
// served), never on the standard error, and the line of what lies beside
// a file is worded in the interface language, whichever library wrote the
// file.
#pragma once

#include <QString>

#include "file_safety/left_behind.h"

// For as long as it lives, the engine's message boxes without a host's
// sink show as the program's boxes, and the leftover line is worded by
// LeftBehindLine; the engine's own ways again when it ends.
class ProgramEngineNotices {
public:
    ProgramEngineNotices();
    ~ProgramEngineNotices();
    ProgramEngineNotices(const ProgramEngineNotices &) = delete;
    ProgramEngineNotices &operator=(const ProgramEngineNotices &) = delete;
};

// The line of what was seen beside the file `leaf`, in the interface
// language, the owner's name and the file's name shown as
// core/shown_name.h shows names and shortened in their middle so that the
// line holds within 80 bytes, as a box of the engine shows it whole:
//
//     1 file of mallory's named as a copy of old content lies beside h.img
//     2 fichiers cachés de mallory nommés temporaires, près de h.img
QString LeftBehindLine(const engine::SeenBeside &seen, const std::string &leaf);
