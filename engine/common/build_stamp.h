// The build stamp: which build of libengine_shared.so a module was made with.
//
// A program or library of this system runs only with the libengine_shared.so
// of its own build: another one may lack a routine the module calls (the
// process would end at that call with "symbol lookup error", its output
// lost) or do another thing under the same name. The stamp is the version
// and a digest of the library's sources, made by the build
// (cmake/engine_stamp.cmake).
//
// The library answers its own stamp (veldra_engine_shared_stamp); every
// module carries the stamp it was built with (engine_stamp_check.h), and
// checks the library, and the other modules of this system loaded in its
// process, against it. An older library, which has no stamp, fails the
// check too.
#pragma once

extern "C" {

// The stamp of this libengine_shared.so, a text that lives as long as the
// library.
const char *veldra_engine_shared_stamp(void);

}  // extern "C"
