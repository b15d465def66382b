// Calls into the display engine libmvd5.so.
//
// The main program reaches the engine only through the exports declared in
// interfaces/mvd5.h, bound by name in the copy of the library that the
// program loaded at start-up. MVD5(fn) gives the bound export `fn`; an
// export that cannot be bound (the library is not loaded) throws
// Mvd5Missing, which the calling routine reports like any other run-time
// error under its own routine label.
#pragma once

#include "mvd5.h"

#include <QFunctionPointer>

#include <functional>
#include <stdexcept>

class Mvd5Missing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds an export by name; nullptr when there is none.
using Mvd5Resolver = std::function<QFunctionPointer(const char *name)>;

// Installs the resolver and returns the one it replaces. The default binds
// in the program's loaded copy of libmvd5.so.
Mvd5Resolver SetMvd5Resolver(Mvd5Resolver resolver);

// The export `name`; throws Mvd5Missing when it cannot be bound.
QFunctionPointer ResolveMvd5(const char *name);

#define MVD5(fn) (reinterpret_cast<decltype(&::fn)>(ResolveMvd5(#fn)))
