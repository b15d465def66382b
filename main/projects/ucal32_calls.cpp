/*
 * Resolves exports of libucal32.so by name. ResolveUcal32 asks whatever ucal32Resolver holds, and
 * ProgramUcal32Resolver supplies the program's own resolver. A missing resolver or a missing
 * export throws Ucal32Missing naming the export.
 */
#include "projects/ucal32_calls.h"

#include <QCoreApplication>
#include <QLibrary>

#include <string>

namespace {

constexpr const char *kInterpolationLibraryFile = "libucal32.so";

}  // namespace

Ucal32Resolver ProgramUcal32Resolver() {
    return [](const char *name) -> QFunctionPointer {
        // Every call of the resolver shares this object, so the library loads once; after a failed
        // load the next call tries again.
        static QLibrary library;
        if (!library.isLoaded()) {
            library.setFileName(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                QLatin1String(kInterpolationLibraryFile));
            if (!library.load()) return nullptr;
        }
        return library.resolve(name);
    };
}

QFunctionPointer ResolveUcal32(const char *name) {
    QFunctionPointer function = ucal32Resolver ? ucal32Resolver(name) : nullptr;
    if (function == nullptr)
        throw Ucal32Missing(std::string("The interpolation library ") + kInterpolationLibraryFile + " gives no " +
                            name);
    return function;
}
