// Calls into the display engine libmvd5.so.
//
// The main program reaches the engine only through the exports declared in
// interfaces/mvd5.h, bound by name in the copy of the library that the
// program loaded at start-up, with the type of the interface's own
// declaration. MVD5(fn) gives the bound export `fn`; an export that cannot
// be bound (the library is not loaded) throws Mvd5Missing, which the calling
// routine reports like any other run-time error under its own routine
// label. MVD5_IF_BOUND(fn) gives nullptr instead, for the calls that a
// missing engine simply skips.
//
// Texts the engine writes (its error, feature and variable names) are read
// here one way: as UTF-8 where that is valid and as Latin-1 otherwise; the
// program hands it UTF-8.
#pragma once

#include "core/seam.h"
#include "mvd5.h"

#include <QByteArray>
#include <QFunctionPointer>
#include <QString>

#include <cstddef>

#include <functional>
#include <stdexcept>

class Mvd5Missing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds an export by name; nullptr when there is none.
using Mvd5Resolver = std::function<QFunctionPointer(const char *name)>;

// The resolver in use: the program's own binds in its loaded copy of
// libmvd5.so; tests replace it with stand-ins.
Mvd5Resolver ProgramMvd5Resolver();
inline Seam<Mvd5Resolver> mvd5Resolver{ProgramMvd5Resolver()};

// The export `name`; throws Mvd5Missing when it cannot be bound.
QFunctionPointer ResolveMvd5(const char *name);

#define MVD5(fn) (reinterpret_cast<decltype(&::fn)>(ResolveMvd5(#fn)))

// The export `name`, or nullptr when it cannot be bound.
QFunctionPointer FindMvd5(const char *name);

#define MVD5_IF_BOUND(fn) (reinterpret_cast<decltype(&::fn)>(FindMvd5(#fn)))

// The bytes the engine takes for a text of the program.
QByteArray Mvd5Bytes(const QString &text);

// A text the engine wrote into a buffer of `size` bytes: up to its first
// NUL, or the whole buffer without one.
QString Mvd5Text(const char *text, std::size_t size);
