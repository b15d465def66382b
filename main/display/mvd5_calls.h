// Calls into the display engine libmvd5.so.
//
// The main program reaches the engine only through the exports declared in
// interfaces/mvd5.h, bound by the program's one binder
// (core/program_libraries.h) in the copy of the library that the program
// loaded at start-up (DisplayLibrary()): MVD5(fn) gives the export `fn`
// with the type of the interface's own declaration. Calling it when it
// cannot be bound (the library is not loaded) throws MissingExport, which
// the calling routine reports like any other run-time error under its own
// routine label; the calls that a missing engine simply skips ask first
// (`if (const auto call = MVD5(fn))`). Texts cross with LibraryBytes and
// LibraryText.
#pragma once

#include "core/program_libraries.h"
#include "mvd5.h"

#define MVD5(fn) LIBRARY_EXPORT(DisplayLibrary(), fn)
