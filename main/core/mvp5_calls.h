// Calls into the processing library libmvp5.so.
//
// The program reaches the engine only through the exports declared in
// interfaces/mvp5.h, bound here once, by name, in the copy of the library
// that the program loaded at start-up (ProcessLibrary()): MVP5(fn) gives the
// bound export `fn` with the type of the interface's own declaration, or
// nullptr when the library is not loaded or lacks it.
//
// Texts cross the boundary here too, one way each: the program hands the
// library UTF-8 (command names, parameter texts, file names), and reads what
// the library writes (its pending error, the lines of its progress box and
// message boxes) as UTF-8 where that is valid and as Latin-1 otherwise, the
// rule of the system's text files.
#pragma once

#include "mvp5.h"

#include <QByteArray>
#include <QFunctionPointer>
#include <QString>

#include <cstddef>

// The export `name` of the loaded library, or nullptr.
QFunctionPointer ResolveMvp5(const char *name);

#define MVP5(fn) (reinterpret_cast<decltype(&::fn)>(ResolveMvp5(#fn)))

// The bytes the library takes for a text of the program.
QByteArray Mvp5Bytes(const QString &text);

// A text the library wrote into a buffer of `size` bytes: up to its first
// NUL, or the whole buffer without one.
QString Mvp5Text(const char *text, std::size_t size);

// The engine's pending error, handed out and cleared (ProcessGetDllError).
// Both texts are empty when the library is not loaded.
struct Mvp5Error {
    QString message;
    QString routine;
};
Mvp5Error Mvp5PendingError();

// ProcessFunction with the program's texts: 1 when the command ran, 0 when
// an error is pending; 1 (nothing to report) when the library is not loaded.
int32_t Mvp5Function(const QString &name, const QString &parameters);
