#include "display/mvd5_calls.h"

#include "core/program_libraries.h"

#include <string>
#include <utility>

Mvd5Resolver ProgramMvd5Resolver() {
    return [](const char *name) { return DisplayLibrary().Resolve(name); };
}

QFunctionPointer ResolveMvd5(const char *name) {
    QFunctionPointer function = mvd5Resolver ? mvd5Resolver(name) : nullptr;
    if (function == nullptr)
        throw Mvd5Missing(std::string("The display engine ") + kDisplayLibraryFile + " gives no " + name);
    return function;
}
