/*
 * Finds the display engine's exports by name through mvd5Resolver and converts texts to and from
 * the engine's byte form.
 */
#include "display/mvd5_calls.h"

#include "core/program_libraries.h"
#include "core/text_file.h"

#include <string>
#include <utility>

Mvd5Resolver ProgramMvd5Resolver() {
    return [](const char *name) { return DisplayLibrary().Resolve(name); };
}

// With no resolver set, every name comes back null.
QFunctionPointer FindMvd5(const char *name) { return mvd5Resolver ? mvd5Resolver(name) : nullptr; }

QFunctionPointer ResolveMvd5(const char *name) {
    QFunctionPointer function = FindMvd5(name);
    // Unlike FindMvd5, a missing export throws, naming the library file and the export.
    if (function == nullptr)
        throw Mvd5Missing(std::string("The display engine ") + kDisplayLibraryFile + " gives no " + name);
    return function;
}

QByteArray Mvd5Bytes(const QString &text) { return text.toUtf8(); }

QString Mvd5Text(const char *text, std::size_t size) { return decodeTextBuffer(text, size); }
