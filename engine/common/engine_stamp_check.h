// A module's check of the engine library it runs with.
//
// Compiled into each program and library of this system (the object library
// engine_stamp_check), with the stamp of the libengine_shared.so it was built
// with (common/build_stamp.h). Programs refuse to start when the check fails
// (engine_stamp_refusal.cpp); the main program checks again after loading
// each of its libraries, and refuses the library then.
//
//     const std::string fault = engine_stamp::buildFault();
//     if (!fault.empty()) { /* refuse, showing `fault` */ }
#pragma once

#include <string>

namespace engine_stamp {

// The stamp this module was built with.
const char *ownStamp();

// "" when the loaded libengine_shared.so, and every other module of this
// system loaded in the process (every one that carries a stamp), are of this
// module's build. Otherwise one line naming the first library that is not,
// with its folder, the stamps found and wanted, and what to do; `module` is
// the name of the module asking ("veldra51", "mvp5dos").
std::string buildFault(const std::string &module);

}  // namespace engine_stamp
