// A small library for the binder's tests: two exports of the display
// engine's interface, with behaviour the tests can see; and, for the build
// check's, a display engine of an older build.
#include "mvd5.h"

#include <cstdlib>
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

// A symbol of the display engine's stamp name that is code, not the text a
// library of this system carries: as a library of an older build may have.
// The programs' check reads a stamp and never calls one.
extern "C" void veldra_build_stamp_mvd5(void) { std::abort(); }
