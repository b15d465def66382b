// For the build check's tests: a display engine of an older build, whose
// symbol of the stamp's name is code, not the text a library of this system
// carries. The programs' check reads a stamp and never calls one: calling
// it would end the process.
#include <cstdlib>

extern "C" void veldra_build_stamp_mvd5(void) { std::abort(); }
