// libmvd5.so of the build (MVD5_PATH) loaded with dlopen as the main
// program loads it, and its exports bound by name with the type of the
// interface's declaration: MVD5(fn) is the bound export `fn` (null when the
// library or the export is missing).
#pragma once

#include <dlfcn.h>

#include "mvd5.h"

inline void *mvd5_library() {
    static void *handle = dlopen(MVD5_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename F>
F *mvd5_bind(F *, const char *name) {
    return reinterpret_cast<F *>(dlsym(mvd5_library(), name));
}
#define MVD5(fn) (mvd5_bind(&fn, #fn))
