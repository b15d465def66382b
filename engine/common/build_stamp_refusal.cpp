// Compiled into each program of this system: before anything else of the
// program runs, it refuses to start when a library of this system loaded
// with it is of another build or carries no build stamp
// (common/build_stamp.h), with one line on the standard error, and the exit
// status a missing library gives (127). It would otherwise run until a
// command called a routine that library lacks or does otherwise, and end
// there, its output and answers lost.
#include "common/build_stamp.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace {

#ifdef VELDRA_STAMP_START_CHECKS_SHARED_ONLY
// The main program: the libraries it loads itself, and the interpolation
// library, are checked again once its start-up has read its preferences
// (the check of its own libraries covers every loaded object), and refused
// there, where a request that already waits gets the refusal as its
// answer. The shared library is refused here: writing that answer runs its
// code.
constexpr const char *kCheckedHere[] = {"engine_shared"};
#else
constexpr std::span<const char *const> kCheckedHere = build_stamp::kStampedLibraries;
#endif

__attribute__((constructor)) void refuseAnotherBuild() {
    const std::string fault = build_stamp::buildFault(program_invocation_short_name, kCheckedHere);
    if (fault.empty()) return;
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::fflush(stderr);
    _exit(build_stamp::kRefusalStatus);
}

}  // namespace
