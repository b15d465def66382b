// Calls into the interpolation library libucal32.so.
//
// The main program reaches the library only through the exports declared in
// interfaces/ucal32.h, bound by the program's one binder
// (core/program_libraries.h) in the copy beside the program
// (InterpolationLibrary(); the processing library needs it at load time, so
// it is loaded already, and the first call takes the program's handle on
// it). UCAL32(fn) gives the export `fn` with the type of the interface's own
// declaration; calling it when it cannot be bound throws MissingExport,
// which the calling routine reports like any other run-time error under its
// own routine label. Texts cross with LibraryBytes.
#pragma once

#include "core/program_libraries.h"
#include "ucal32.h"

#define UCAL32(fn) LIBRARY_EXPORT(InterpolationLibrary(), fn)
