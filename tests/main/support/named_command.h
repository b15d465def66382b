// How a test names the command it runs: by its English name, as a stored
// text does. The call of the record of that name (compared exactly; a name
// that no record has gives a call without one) with the parameter text and
// failure of `played`.
#pragma once

#include "commands/command_call.h"

inline CommandCall NamedCall(const QString &name, const CommandCall &played = {}) {
    CommandCall call = CommandCallOf(name, played.parameters);
    call.failure = played.failure;
    return call;
}
