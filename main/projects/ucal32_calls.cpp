#include "projects/ucal32_calls.h"

#include <QCoreApplication>
#include <QLibrary>

#include <string>
#include <utility>

namespace {

constexpr const char *kInterpolationLibraryFile = "libucal32.so";

QFunctionPointer resolveBesideProgram(const char *name) {
    static QLibrary library;
    if (!library.isLoaded()) {
        library.setFileName(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                            QLatin1String(kInterpolationLibraryFile));
        if (!library.load()) return nullptr;
    }
    return library.resolve(name);
}

Ucal32Resolver &resolverSlot() {
    static Ucal32Resolver resolver = resolveBesideProgram;
    return resolver;
}

}  // namespace

Ucal32Resolver SetUcal32Resolver(Ucal32Resolver resolver) { return std::exchange(resolverSlot(), std::move(resolver)); }

QFunctionPointer ResolveUcal32(const char *name) {
    QFunctionPointer function = resolverSlot() ? resolverSlot()(name) : nullptr;
    if (function == nullptr)
        throw Ucal32Missing(std::string("The interpolation library ") + kInterpolationLibraryFile + " gives no " +
                            name);
    return function;
}
