#include "display/mvd5_calls.h"

#include "core/program_libraries.h"

#include <string>
#include <utility>

namespace {

Mvd5Resolver &resolverSlot() {
    static Mvd5Resolver resolver = [](const char *name) { return DisplayLibrary().Resolve(name); };
    return resolver;
}

}  // namespace

Mvd5Resolver SetMvd5Resolver(Mvd5Resolver resolver) { return std::exchange(resolverSlot(), std::move(resolver)); }

QFunctionPointer ResolveMvd5(const char *name) {
    QFunctionPointer function = resolverSlot() ? resolverSlot()(name) : nullptr;
    if (function == nullptr)
        throw Mvd5Missing(std::string("The display engine ") + kDisplayLibraryFile + " gives no " + name);
    return function;
}
