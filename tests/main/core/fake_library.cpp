// A small library for the binder's tests: two exports of the display
// engine's interface, with behaviour the tests can see. It carries no stamp
// and is named as no library of the system, so the build check lets it be.
#include "mvd5.h"

#include <cstring>

// Copies the expression into `name` (cut to the room), so a text makes the
// round trip through the boundary; answers the position it was handed.
extern "C" int32_t ParseStringForVariable(const char *expression, int32_t *position, char *name, size_t name_size) {
    if (name_size == 0) return 0;
    std::strncpy(name, expression, name_size - 1);
    name[name_size - 1] = '\0';
    return *position;
}

extern "C" int16_t mvdErrorOK(void) { return 7; }
