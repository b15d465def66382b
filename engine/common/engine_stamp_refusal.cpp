// Compiled into each program of this system: before anything else runs, the
// program refuses to start when the engine library or a library of this
// system loaded with it is of another build (common/engine_stamp_check.h),
// with one line on the standard error, and the exit status a missing library
// gives (127). It would otherwise run until a command called a routine that
// library lacks, and end there, its output and answers lost.
#include "common/engine_stamp_check.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace {

__attribute__((constructor)) void refuseAnotherBuild() {
    const std::string fault = engine_stamp::buildFault(program_invocation_short_name);
    if (fault.empty()) return;
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::fflush(stderr);
    _exit(127);
}

}  // namespace
