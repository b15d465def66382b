// How a window routine (window_commands.h) ended: Done goes on with the end
// steps of the executor (store, offer to the project, clear the current
// command, toolbar); Stop ends the command at once (a map that did not
// load): nothing is stored and the current command stays set.
#pragma once

enum class RunStep { Done, Stop };
