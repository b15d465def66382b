// Calls into the interpolation library libucal32.so.
//
// The main program reaches the library only through the exports declared in
// interfaces/ucal32.h, bound by name in the copy beside the program (the
// processing library needs it at load time, so it is loaded already; the
// first call makes sure). UCAL32(fn) gives the bound export `fn`; an export
// that cannot be bound throws Ucal32Missing, which the calling routine
// reports like any other run-time error under its own routine label.
#pragma once

#include "core/seam.h"
#include "ucal32.h"

#include <QFunctionPointer>

#include <functional>
#include <stdexcept>

class Ucal32Missing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds an export by name; nullptr when there is none.
using Ucal32Resolver = std::function<QFunctionPointer(const char *name)>;

// The resolver in use: the program's own binds in libucal32.so of the
// program's directory; tests replace it with stand-ins.
Ucal32Resolver ProgramUcal32Resolver();
inline Seam<Ucal32Resolver> ucal32Resolver{ProgramUcal32Resolver()};

// The export `name`; throws Ucal32Missing when it cannot be bound.
QFunctionPointer ResolveUcal32(const char *name);

#define UCAL32(fn) (reinterpret_cast<decltype(&::fn)>(ResolveUcal32(#fn)))
